import QtQuick
import QtQuick.Controls
import CorvelleUI

// One shared call of the Calls tab: its type (or "Call"), its analysis pill, the actions menu for
// an admin or its creator, the title, the start, a Private badge and the sharers' avatars with
// the side count, and under them Analyze now or Reanalyze when the user may run it. The whole
// row opens the call; everything shown comes from the card row of the calls model.
Item {
    id: card
    // The calls model (ChannelCallsViewModel) and this call's row of its `cards`.
    required property QtObject calls
    required property var call
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    property color calmGreen: Qt.rgba(0.36, 0.66, 0.47, 1)
    readonly property string sessionID: call.sessionID
    readonly property bool hasAction: call.action !== ""
    readonly property color chipFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : GhostTheme.shade(GhostTheme.ink, 0.05)
    readonly property color pillFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)

    objectName: "channel-call-card-" + sessionID
    implicitHeight: stack.implicitHeight + 22
    Accessible.role: Accessible.Grouping
    Accessible.name: call.title

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius10
        antialiasing: true
        color: card.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
        border.width: 1
        border.color: card.palette.cardHairline
    }

    Column {
        id: stack
        x: 11
        y: 11
        width: card.width - 22
        spacing: GhostTheme.space10

        Item {
            id: rowArea
            width: stack.width
            height: rowContent.implicitHeight

            // The whole row, blank space included, opens the call; it is read as one summary.
            HubButton {
                id: row
                objectName: "channel-call-row-" + card.sessionID
                anchors.fill: parent
                accessibleName: card.call.summary
                onClicked: card.calls.detail.openListed(card.sessionID)
                contentItem: Item {}
            }

            Column {
                id: rowContent
                width: rowArea.width
                spacing: GhostTheme.space8

                Item {
                    width: rowContent.width
                    height: 26

                    Rectangle {
                        id: typeChip
                        objectName: "channel-call-type-" + card.sessionID
                        readonly property color tint: card.palette.meetingTypeColor(card.call.typeColor)
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.call.hasType
                        width: typeRow.implicitWidth + 20
                        height: 26
                        radius: GhostTheme.radius13
                        antialiasing: true
                        color: GhostTheme.shade(tint, 0.16)
                        border.width: 1
                        border.color: GhostTheme.shade(tint, 0.4)
                        Accessible.name: "Type " + card.call.typeName
                        Accessible.ignored: true

                        Row {
                            id: typeRow
                            anchors.centerIn: parent
                            spacing: GhostTheme.space6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 9
                                height: 9
                                radius: GhostTheme.radius4_5
                                color: typeChip.tint
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: card.call.typeEmoji !== ""
                                text: card.call.typeEmoji
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                font.pointSize: GhostTheme.type14
                            }
                            KitText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.call.typeName
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                color: card.palette.textPrimary
                                font.pointSize: GhostTheme.type12_5
                                font.weight: Font.Bold
                            }
                        }
                    }

                    Rectangle {
                        objectName: "channel-call-plain-" + card.sessionID
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !card.call.hasType
                        width: plainRow.implicitWidth + 20
                        height: 26
                        radius: GhostTheme.radius13
                        antialiasing: true
                        color: card.chipFill
                        border.width: 1
                        border.color: card.palette.cardHairline

                        Row {
                            id: plainRow
                            anchors.centerIn: parent
                            spacing: GhostTheme.space6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 9
                                height: 9
                                radius: GhostTheme.radius4_5
                                color: card.palette.textTertiary
                            }
                            KitText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Call"
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                color: card.palette.textSecondary
                                font.pointSize: GhostTheme.type12_5
                                font.weight: Font.Bold
                            }
                        }
                    }

                    Rectangle {
                        id: statusPill
                        objectName: "channel-call-status-" + card.sessionID
                        readonly property string kind: card.call.status
                        readonly property color tint: kind === "analyzed" ? card.calmGreen
                            : kind === "analyzing" ? card.palette.textSecondary : card.palette.textTertiary
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: card.call.canManage ? 28 : 0
                        width: statusRow.implicitWidth + 14
                        height: 18
                        radius: GhostTheme.radius9
                        antialiasing: true
                        color: kind === "analyzed" ? GhostTheme.shade(card.calmGreen, 0.14) : card.pillFill
                        border.width: 1
                        border.color: kind === "analyzed" ? GhostTheme.shade(card.calmGreen, 0.35) : card.palette.cardHairline

                        Row {
                            id: statusRow
                            anchors.centerIn: parent
                            spacing: GhostTheme.space4
                            SymbolGlyph {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: statusPill.kind === "analyzed" ? "checkmark.circle.fill"
                                    : statusPill.kind === "analyzing" ? "circle.dotted" : "circle"
                                size: GhostTheme.type9
                                weight: Font.DemiBold
                                color: statusPill.tint
                            }
                            KitText {
                                objectName: "channel-call-status-text-" + card.sessionID
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.call.statusText
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                color: statusPill.tint
                                font.pointSize: GhostTheme.type10
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }

                KitText {
                    objectName: "channel-call-title-" + card.sessionID
                    width: rowContent.width
                    text: card.call.title
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    wrapMode: Text.Wrap
                    color: card.palette.textPrimary
                    font.pointSize: GhostTheme.type13_5
                    font.weight: Font.DemiBold
                }

                Item {
                    width: rowContent.width
                    height: 20

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space6
                        KitText {
                            objectName: "channel-call-start-" + card.sessionID
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.call.startLabel
                            textFormat: Text.PlainText
                            Accessible.ignored: true
                            color: card.palette.textTertiary
                            font.pointSize: GhostTheme.type10_5
                        }
                        RestrictedBadge {
                            objectName: "channel-call-private-" + card.sessionID
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.call.isPrivate
                            amber: card.amber
                            word: "Private"
                            Accessible.ignored: true
                        }
                    }

                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space6
                        Row {
                            objectName: "channel-call-avatars-" + card.sessionID
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.call.avatars.length > 0
                            spacing: -6
                            Repeater {
                                model: card.call.avatars
                                ChannelAvatarBadge {
                                    required property var modelData
                                    palette: card.palette
                                    diameter: 20
                                    initials: modelData.initials
                                    emphasised: modelData.highlighted
                                }
                            }
                        }
                        KitText {
                            objectName: "channel-call-sides-" + card.sessionID
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.call.sideCount
                            textFormat: Text.PlainText
                            Accessible.ignored: true
                            color: card.palette.textTertiary
                            font.pointSize: GhostTheme.type10
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            // Over the row, its own button: Merge into another session… for an admin or the
            // call's creator.
            HubButton {
                id: actions
                objectName: "channel-call-actions-" + card.sessionID
                visible: card.call.canManage
                anchors.right: parent.right
                y: 4
                width: 20
                height: 18
                accessibleName: "Call actions for " + card.call.title
                contentItem: IconMenuLabel { palette: card.palette; symbol: "ellipsis" }
                onClicked: actionsMenu.popup(actions, 0, actions.height)

                Menu {
                    id: actionsMenu
                    objectName: "channel-call-actions-menu-" + card.sessionID
                    MenuItem {
                        objectName: "channel-call-merge-" + card.sessionID
                        text: "Merge into another session\u2026"
                        onTriggered: card.calls.merge.beginListed(card.sessionID)
                    }
                }
            }
        }

        Item {
            width: stack.width
            height: 24
            visible: card.hasAction

            HubButton {
                id: actionButton
                readonly property bool busy: card.call.busy
                objectName: "channel-call-" + card.sessionID + "-" + card.call.action
                anchors.right: parent.right
                height: 24
                leftPadding: GhostTheme.space10
                rightPadding: GhostTheme.space10
                enabled: !busy
                accessibleName: card.call.actionTitle
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: GhostTheme.shade(card.palette.royal, actionButton.busy ? 0 : 0.12)
                    border.width: 1
                    border.color: GhostTheme.shade(card.palette.royal, actionButton.busy ? 0 : 0.35)
                }
                contentItem: Row {
                    spacing: GhostTheme.space4
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: actionButton.busy ? "circle.dotted"
                            : card.call.action === "analyze" ? "sparkles" : "arrow.triangle.2.circlepath"
                        size: GhostTheme.type10
                        weight: Font.DemiBold
                        color: actionButton.busy ? card.palette.textTertiary : card.palette.royal
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.call.actionTitle
                        textFormat: Text.PlainText
                        color: actionButton.busy ? card.palette.textTertiary : card.palette.royal
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.DemiBold
                    }
                }
                onClicked: {
                    if (card.call.action === "analyze")
                        card.calls.analyzeCard(card.sessionID)
                    else
                        card.calls.reanalyzeCard(card.sessionID)
                }
            }
        }
    }
}
