import QtQuick
import CorvelleUI

// The channel's meeting types: a row each (colour, emoji, name, default visibility) with Edit
// and Delete, and below the list either "Add meeting type" or the one open editor. Read-only
// for a member who cannot manage the channel. A type that shares by itself also carries every
// member's own switch, kept on their computer: only with it on do their calls go unasked.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    property real listHeight: 300
    readonly property var types: settings.meetingTypesEditor
    readonly property var editor: types.typeEditor
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    spacing: GhostTheme.space12

    KitText {
        objectName: "channel-meeting-types-empty"
        visible: list.count === 0
        text: "No meeting types yet."
        textFormat: Text.PlainText
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type12
    }
    ListView {
        id: list
        objectName: "channel-meeting-types-list"
        visible: count > 0
        width: section.width
        height: Math.min(contentHeight, section.editor.open ? 160 : section.listHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.settings.meetingTypesEditor.meetingTypeRows
        delegate: Column {
            id: row
            required property int index
            required property string rowId
            required property string name
            required property string emoji
            required property string color
            required property string visibilityLabel
            required property bool autoShare
            required property bool sharesMyCalls
            readonly property bool deleting: section.types.deletingTypeID === rowId
            width: list.width
            objectName: "meeting-type-row-" + rowId
            Accessible.role: Accessible.ListItem
            Accessible.name: "Meeting type " + name + ", " + visibilityLabel
            SettingsRowDivider { colors: section.colors; visible: row.index > 0 }
            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.left: parent.left
                    anchors.right: actions.left
                    anchors.rightMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space10
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        radius: GhostTheme.radius6
                        color: section.colors.meetingTypeColor(row.color)
                        border.width: 1
                        border.color: section.colors.cardHairline
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.emoji.length > 0
                        text: row.emoji
                        textFormat: Text.PlainText
                        font.pointSize: GhostTheme.type14
                    }
                    KitText {
                        id: typeName
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - chip.width - 60)
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: section.colors.textPrimary
                        font.pointSize: GhostTheme.type13
                        font.weight: Font.Medium
                    }
                    Rectangle {
                        id: chip
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipText.implicitWidth + 12
                        height: 16
                        radius: GhostTheme.radius5
                        color: Qt.rgba(section.colors.royal.r, section.colors.royal.g, section.colors.royal.b, 0.12)
                        KitText {
                            id: chipText
                            anchors.centerIn: parent
                            text: row.visibilityLabel
                            textFormat: Text.PlainText
                            color: section.colors.textTertiary
                            font.pointSize: GhostTheme.type10_5
                        }
                    }
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space6
                    visible: section.settings.canManage
                    SettingsIconButton {
                        objectName: "channel-meeting-type-edit-" + row.rowId
                        symbol: "pencil"
                        tint: section.colors.textSecondary
                        accessibleName: "Edit " + row.name
                        onClicked: section.types.beginEditType(row.rowId)
                    }
                    SettingsIconButton {
                        objectName: "channel-meeting-type-delete-" + row.rowId
                        symbol: "trash"
                        tint: section.royalRed
                        dimmed: row.deleting
                        enabled: !row.deleting
                        accessibleName: "Delete " + row.name
                        onClicked: section.types.deleteType(row.rowId)
                    }
                }
            }
            Column {
                visible: row.autoShare
                width: parent.width
                spacing: GhostTheme.space2
                bottomPadding: GhostTheme.space8
                SettingsSwitch {
                    objectName: "meeting-type-shares-my-calls-" + row.rowId
                    palette: section.colors
                    label: "Share my calls without asking"
                    labelSize: 12
                    checked: row.sharesMyCalls
                    onToggledTo: (value) => section.types.callSharing.setSharesMyCalls(row.rowId, value)
                }
                KitText {
                    width: parent.width
                    text: "Only for meetings you made or picked. Kept on this computer; off asks at call end."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: section.colors.textTertiary
                    font.pointSize: GhostTheme.type10_5
                }
            }
        }
    }
    SectionErrorLine {
        objectName: "channel-meeting-types-error"
        label: "Meeting type error"
        message: section.types.typeError
    }
    SettingsPillButton {
        objectName: "channel-add-meeting-type"
        visible: !section.editor.open
        colors: section.colors
        text: "Add meeting type"
        dimmed: !section.settings.canManage
        enabled: section.settings.canManage
        onClicked: section.types.beginNewType()
    }
    Loader {
        width: section.width
        active: section.editor.open
        visible: active
        sourceComponent: MeetingTypeEditorCard {
            width: section.width
            colors: section.colors
            settings: section.settings
        }
    }
}
