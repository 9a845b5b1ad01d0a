import QtQuick
import QtQuick.Controls
import CorvelleUI

// The custom viewers of a call's analysis, in a modal sheet of 420 × 460: the channel's members,
// each a whole row that ticks or unticks them, and Done, which stores the ticks. A refused Done
// keeps the sheet open with its ticks and says so above Done; Close, Escape or a click outside
// leaves without storing anything.
Popup {
    id: sheet
    // The ticks (ChannelCallViewersSelection), made for this showing.
    required property QtObject selection
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)

    signal closeRequested()

    objectName: "channel-call-visibility-people-sheet"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 420
    height: 460
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: sheet.closeRequested()
    Component.onCompleted: open()
    Connections {
        target: sheet.selection
        function onClosed() { sheet.close() }
    }

    background: Rectangle {
        color: sheet.palette.isDark ? GhostTheme.ink : "white"
        radius: GhostTheme.radius14
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    contentItem: Item {
        objectName: "channel-call-visibility-people"

        Column {
            id: top
            x: 20
            y: 20
            width: parent.width - 40
            spacing: GhostTheme.space14

            Item {
                width: top.width
                height: 24
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Custom people"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.4
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                HubButton {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    accessibleName: "Close"
                    contentItem: IconMenuLabel { palette: sheet.palette; symbol: "xmark" }
                    onClicked: sheet.close()
                }
            }
            KitText {
                text: "Who can see this analysis"
                textFormat: Text.PlainText
                color: sheet.palette.textTertiary
                font.pointSize: GhostTheme.type11
            }
        }

        ListView {
            id: people
            objectName: "channel-call-visibility-people-list"
            anchors.top: top.bottom
            anchors.topMargin: GhostTheme.space14
            anchors.bottom: footer.top
            anchors.bottomMargin: GhostTheme.space14
            x: 20
            width: parent.width - 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.selection.members
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
            delegate: Column {
                id: entry
                required property var model
                required property int index
                width: people.width

                Rectangle {
                    visible: entry.index > 0
                    width: entry.width
                    height: 1
                    color: sheet.palette.cardHairline
                }
                HubButton {
                    id: personRow
                    objectName: "channel-call-visibility-person-" + entry.model.userID
                    width: entry.width
                    height: 44
                    accessibleName: entry.model.name
                    selected: entry.model.ticked
                    // Read as checked while ticked; the ticks are the selection's.
                    checkable: true
                    checked: entry.model.ticked
                    onToggled: personRow.checked = Qt.binding(function() { return entry.model.ticked })
                    onClicked: sheet.selection.toggle(entry.model.userID)
                    contentItem: Item {
                        ChannelAvatarBadge {
                            id: avatar
                            anchors.verticalCenter: parent.verticalCenter
                            palette: sheet.palette
                            diameter: 26
                            initials: entry.model.initials
                            emphasised: entry.model.isMe
                        }
                        KitText {
                            anchors.left: avatar.right
                            anchors.leftMargin: GhostTheme.space10
                            anchors.right: tick.left
                            anchors.rightMargin: GhostTheme.space8
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.model.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            color: sheet.palette.textPrimary
                            font.pointSize: GhostTheme.type12_5
                            font.weight: Font.Medium
                        }
                        SymbolGlyph {
                            id: tick
                            objectName: "channel-call-visibility-tick-" + entry.model.userID
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: entry.model.ticked ? "checkmark.circle.fill" : "circle"
                            size: GhostTheme.type14
                            color: entry.model.ticked ? sheet.palette.royal : sheet.palette.textTertiary
                        }
                    }
                }
            }
        }

        Column {
            id: footer
            x: 20
            width: parent.width - 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: GhostTheme.space20
            spacing: GhostTheme.space8

            KitText {
                objectName: "channel-call-visibility-people-error"
                visible: sheet.selection.error !== ""
                width: footer.width
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                text: sheet.selection.error
                textFormat: Text.PlainText
                color: sheet.amber
                font.pointSize: GhostTheme.type10_5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                width: footer.width
                height: 30
                HubButton {
                    objectName: "channel-call-visibility-people-done"
                    anchors.right: parent.right
                    accessibleName: "Done"
                    contentItem: CapsuleButtonLabel {
                        palette: sheet.palette
                        title: "Done"
                        sidePadding: GhostTheme.space16
                        labelHeight: 30
                    }
                    onClicked: sheet.selection.done()
                }
            }
        }
    }
}
