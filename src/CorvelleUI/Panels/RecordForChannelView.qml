import QtQuick
import CorvelleUI

// The record-for-channel sheet, 380 wide: which channel the call is for, its meeting type, whom
// it is about and who may see its analysis, then Cancel and Start recording. It keeps nothing of
// its own: every field shows the model, and each menu pops up as a top-level menu through the
// model. White by day, ink by night, with its own shadow.
Item {
    id: root
    required property QtObject actions
    required property RecordForChannelViewModel model
    property var palette: HubPalettes.day
    property bool dark: false
    property bool takesKeyboard: false
    // The panel's window grows and shrinks with the sheet (the custom audience's list comes and
    // goes): the host measures the sheet only when it shows it.
    property bool growsWindow: false
    property bool shadowed: false
    readonly property real plateRadius: 22

    objectName: "record-for-channel"
    implicitWidth: 380
    implicitHeight: sheet.implicitHeight + 40

    onImplicitHeightChanged: {
        if (root.growsWindow && root.height > 0 && root.Window.window && root.height !== root.implicitHeight) {
            root.Window.window.height += root.implicitHeight - root.height
            root.height = root.implicitHeight
        }
    }
    Component.onCompleted: {
        if (root.takesKeyboard && root.actions)
            Qt.callLater(function () { if (root.actions) root.actions.takeFocus() })
    }

    Repeater {
        model: root.shadowed ? GhostTheme.shadowRadius : 0
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: GhostTheme.shadowY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.plateRadius + spread
            color: "black"
            opacity: GhostTheme.shadow.a / GhostTheme.shadowRadius * 1.1
            antialiasing: true
        }
    }
    Rectangle {
        objectName: "record-for-channel-plate"
        anchors.fill: parent
        radius: root.plateRadius
        color: root.dark ? GhostTheme.ink : "white"
        border.width: 1
        border.color: root.palette.cardHairline
        antialiasing: true
    }

    Column {
        id: sheet
        x: 20
        y: 20
        width: root.width - 40
        spacing: GhostTheme.space16

        Column {
            width: sheet.width
            spacing: GhostTheme.space3
            Accessible.role: Accessible.StaticText
            Accessible.name: "Record for a channel. Capture this call and file it into a channel."
            KitText {
                objectName: "record-for-channel-title"
                text: "Record for a channel"
                textFormat: Text.PlainText
                color: root.palette.textPrimary
                font.pointSize: GhostTheme.type16
                font.weight: Font.Bold
                font.letterSpacing: -0.2
                Accessible.ignored: true
            }
            KitText {
                objectName: "record-for-channel-subtitle"
                width: sheet.width
                text: "Capture this call and file it into a channel."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.palette.textSecondary
                font.pointSize: GhostTheme.type11_5
                Accessible.ignored: true
            }
        }

        Column {
            width: sheet.width
            spacing: GhostTheme.space14

            RecordForChannelField {
                palette: root.palette
                dark: root.dark
                title: "Channel"
                fieldTitle: root.model ? root.model.channelTitle : "# "
                accessibleValue: root.model ? root.model.channelName : ""
                menuObjectName: "record-for-channel-channel-menu"
                onOpened: (position) => root.model.openMenu("channel", position)
            }
            RecordForChannelField {
                palette: root.palette
                dark: root.dark
                title: "Meeting type"
                fieldTitle: root.model ? root.model.typeTitle : "None"
                menuObjectName: "record-for-channel-type-menu"
                onOpened: (position) => root.model.openMenu("type", position)
            }
            RecordForChannelField {
                palette: root.palette
                dark: root.dark
                title: "About"
                fieldTitle: root.model ? root.model.subjectTitle : "You"
                menuObjectName: "record-for-channel-about-menu"
                onOpened: (position) => root.model.openMenu("about", position)
                KitText {
                    objectName: "record-for-channel-about-caption"
                    visible: root.model && root.model.aboutCaption.length > 0
                    width: sheet.width
                    text: root.model ? root.model.aboutCaption : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: root.palette.textTertiary
                    font.pointSize: GhostTheme.type10_5
                }
            }
            RecordForChannelField {
                palette: root.palette
                dark: root.dark
                title: "Who can see this analysis"
                fieldTitle: root.model ? root.model.visibilityTitle : "Everyone who can see the call"
                menuObjectName: "record-for-channel-visibility-menu"
                onOpened: (position) => root.model.openMenu("visibility", position)
                Rectangle {
                    objectName: "record-for-channel-people"
                    visible: root.model && root.model.showsViewers
                    width: sheet.width
                    height: visible ? people.implicitHeight + 4 : 0
                    radius: GhostTheme.radius12
                    color: root.dark ? Qt.rgba(1, 1, 1, 0.05) : GhostTheme.shade(GhostTheme.ink, 0.03)
                    border.width: 1
                    border.color: root.palette.cardHairline
                    antialiasing: true
                    Column {
                        id: people
                        x: 12
                        y: 2
                        width: parent.width - 24
                        Repeater {
                            model: root.model ? root.model.people : null
                            RecordForChannelPersonRow {
                                palette: root.palette
                                onToggled: (userID) => root.model.toggleViewer(userID)
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: sheet.width
            height: 32

            Rectangle {
                id: cancel
                objectName: "record-for-channel-cancel"
                anchors.left: parent.left
                width: cancelText.implicitWidth + 28
                height: 32
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: root.palette.cardHairline
                antialiasing: true
                KitText {
                    id: cancelText
                    anchors.centerIn: parent
                    text: "Cancel"
                    textFormat: Text.PlainText
                    color: root.palette.textSecondary
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.Medium
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.model.cancel()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Cancel"
                Accessible.onPressAction: root.model.cancel()
            }
            Rectangle {
                id: start
                objectName: "record-for-channel-start"
                readonly property bool enabledNow: root.model !== null && root.model.canStart
                anchors.right: parent.right
                width: startRow.implicitWidth + 32
                height: 32
                radius: height / 2
                color: root.palette.royal
                opacity: enabledNow ? 1 : 0.45
                enabled: enabledNow
                antialiasing: true
                Row {
                    id: startRow
                    anchors.centerIn: parent
                    spacing: GhostTheme.space6
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "record.circle"
                        size: GhostTheme.type12
                        weight: Font.DemiBold
                        color: "white"
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Start recording"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type12_5
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.model.start()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Start recording"
                Accessible.onPressAction: if (start.enabledNow) root.model.start()
            }
        }
    }
}
