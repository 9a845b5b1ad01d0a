import QtQuick
import CorvelleUI

// The channel's members, one row each: avatar, name and role, and what the viewer may do to
// them (promote, demote, remove after "Remove this member?"). A ListView, so only the rows on
// screen are made however long the list.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    property real listHeight: 300
    spacing: GhostTheme.space10

    ListView {
        id: list
        objectName: "channel-members-list"
        width: section.width
        height: Math.min(contentHeight, section.listHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.settings.membersEditor.memberRows
        delegate: Column {
            id: row
            required property int index
            required property string rowId
            required property string name
            required property string initials
            required property string roleLabel
            required property bool isSelf
            required property bool canPromote
            required property bool canDemote
            required property bool canRemove
            readonly property bool confirming: section.settings.membersEditor.confirmingRemoveUserID === rowId
            readonly property bool busy: section.settings.membersEditor.busyMemberUserID === rowId
            width: list.width
            spacing: 0
            objectName: "channel-member-" + rowId
            Accessible.role: Accessible.ListItem
            Accessible.name: name + ", " + roleLabel

            SettingsRowDivider { colors: section.colors; visible: row.index > 0 }
            Item { width: 1; height: 10 }
            Row {
                width: parent.width
                spacing: GhostTheme.space10
                MemberAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    colors: section.colors
                    initials: row.initials
                    highlighted: row.isSelf
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - actions.width - 10
                    spacing: GhostTheme.space2
                    KitText {
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: section.colors.textPrimary
                        font.pointSize: GhostTheme.type13
                        font.weight: Font.Medium
                    }
                    KitText {
                        text: row.roleLabel
                        textFormat: Text.PlainText
                        color: section.colors.textTertiary
                        font.pointSize: GhostTheme.type11
                    }
                }
                Row {
                    id: actions
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    SettingsPillButton {
                        objectName: "channel-member-promote-" + row.rowId
                        colors: section.colors
                        visible: row.canPromote
                        text: "Make admin"
                        dimmed: row.busy
                        enabled: !row.busy
                        onClicked: section.settings.membersEditor.promote(row.rowId)
                    }
                    SettingsPillButton {
                        objectName: "channel-member-demote-" + row.rowId
                        colors: section.colors
                        visible: row.canDemote
                        text: "Remove admin"
                        dimmed: row.busy
                        enabled: !row.busy
                        onClicked: section.settings.membersEditor.demote(row.rowId)
                    }
                    SettingsIconButton {
                        objectName: "channel-member-remove-" + row.rowId
                        visible: row.canRemove && !row.confirming
                        symbol: "trash"
                        tint: Qt.rgba(0.8, 0.22, 0.27, 1)
                        accessibleName: "Remove " + row.name
                        onClicked: section.settings.membersEditor.askToRemove(row.rowId)
                    }
                }
            }
            Item { width: 1; height: 8; visible: row.confirming }
            Row {
                visible: row.confirming
                width: parent.width
                spacing: GhostTheme.space8
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - cancelRemove.width - confirmRemove.width - 16
                    text: "Remove this member?"
                    textFormat: Text.PlainText
                    color: section.colors.textSecondary
                    font.pointSize: GhostTheme.type12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SettingsPillButton {
                    id: cancelRemove
                    colors: section.colors
                    text: "Cancel"
                    onClicked: section.settings.membersEditor.cancelRemove()
                }
                SettingsPillButton {
                    id: confirmRemove
                    colors: section.colors
                    kind: "destructive"
                    text: "Remove"
                    enabled: !row.busy
                    onClicked: section.settings.membersEditor.remove(row.rowId)
                }
            }
            Item { width: 1; height: 10 }
        }
    }
    SectionErrorLine {
        label: "Members error"
        message: section.settings.membersEditor.membersError
    }
}
