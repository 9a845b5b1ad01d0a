import QtQuick
import CorvelleUI

// Renaming the channel, and its deletion after the owner types its name. Return in the name
// field does what Save does, and nothing while Save is disabled.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    readonly property bool renameEnabled: section.settings.canManage && section.settings.channelEditor.canRename
        && !section.settings.channelEditor.isRenaming
    spacing: GhostTheme.space12

    Column {
        width: section.width
        spacing: GhostTheme.space6
        KitText {
            text: "Channel name"
            textFormat: Text.PlainText
            color: section.colors.textSecondary
            font.pointSize: GhostTheme.type12
            font.weight: Font.Medium
        }
        Row {
            width: parent.width
            spacing: GhostTheme.space8
            SettingsTextField {
                objectName: "channel-rename-field"
                colors: section.colors
                width: parent.width - renameSave.width - 8
                placeholderText: "Channel name"
                readOnly: !section.settings.canManage
                text: section.settings.channelEditor.renameDraft
                onTextEdited: section.settings.channelEditor.renameDraft = text
                onAccepted: {
                    if (renameSave.enabled)
                        section.settings.channelEditor.renameChannel()
                }
            }
            SettingsPillButton {
                id: renameSave
                objectName: "channel-rename-save"
                colors: section.colors
                kind: "accent"
                text: "Save"
                enabled: section.renameEnabled
                onClicked: section.settings.channelEditor.renameChannel()
            }
        }
        SectionErrorLine {
            label: "Rename error"
            message: section.settings.channelEditor.renameError
        }
    }
    SettingsRowDivider { colors: section.colors }
    Column {
        visible: !section.settings.channelEditor.isPresentingDelete
        width: section.width
        spacing: GhostTheme.space6
        SettingsPillButton {
            objectName: "channel-delete-open"
            colors: section.colors
            kind: "destructive"
            implicitHeight: 30
            text: "Delete channel"
            enabled: section.settings.isOwner
            onClicked: section.settings.channelEditor.beginDeleteChannel()
        }
        KitText {
            visible: !section.settings.isOwner
            width: parent.width
            text: "Only the channel owner can delete it."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: section.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Rectangle {
        visible: section.settings.channelEditor.isPresentingDelete
        width: section.width
        height: panel.implicitHeight + 24
        radius: GhostTheme.radius10
        color: Qt.rgba(section.royalRed.r, section.royalRed.g, section.royalRed.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(section.royalRed.r, section.royalRed.g, section.royalRed.b, 0.35)
        Column {
            id: panel
            x: 12
            y: 12
            width: parent.width - 24
            spacing: GhostTheme.space8
            KitText {
                width: parent.width
                text: "This can't be undone. Type the channel name to confirm."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.colors.textSecondary
                font.pointSize: GhostTheme.type12
            }
            SettingsTextField {
                objectName: "channel-delete-confirm-field"
                colors: section.colors
                width: parent.width
                placeholderText: "Type " + section.settings.channelName
                text: section.settings.channelEditor.deleteConfirmText
                onTextEdited: section.settings.channelEditor.deleteConfirmText = text
            }
            SectionErrorLine {
                label: "Delete error"
                message: section.settings.channelEditor.deleteError
            }
            Row {
                anchors.right: parent.right
                spacing: GhostTheme.space8
                SettingsPillButton {
                    colors: section.colors
                    text: "Cancel"
                    onClicked: section.settings.channelEditor.cancelDeleteChannel()
                }
                SettingsPillButton {
                    objectName: "channel-delete-confirm"
                    colors: section.colors
                    kind: "destructive"
                    text: "Delete channel"
                    enabled: section.settings.channelEditor.canConfirmDelete
                    onClicked: section.settings.channelEditor.confirmDeleteChannel()
                }
            }
        }
    }
}
