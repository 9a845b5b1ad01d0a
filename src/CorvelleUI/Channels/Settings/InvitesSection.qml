import QtQuick
import CorvelleUI

// Invites by e-mail and the pending invites. Return in the field does what Invite does, and
// nothing while Invite is disabled. Read-only for a member who cannot manage the channel.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    property real listHeight: 300
    readonly property bool canInvite: !settings.membersEditor.invitesEditor.isInviting && settings.canManage
    spacing: GhostTheme.space10

    Row {
        width: section.width
        spacing: GhostTheme.space8
        SettingsTextField {
            id: inviteField
            objectName: "channel-invite-email"
            colors: section.colors
            width: parent.width - inviteButton.width - 8
            placeholderText: "Invite by email"
            enabled: section.settings.canManage
            text: section.settings.membersEditor.invitesEditor.inviteEmail
            onTextEdited: section.settings.membersEditor.invitesEditor.inviteEmail = text
            onAccepted: {
                if (inviteButton.enabled)
                    section.settings.membersEditor.invitesEditor.sendInvite()
            }
        }
        SettingsPillButton {
            id: inviteButton
            objectName: "channel-invite-button"
            colors: section.colors
            kind: "accent"
            text: "Invite"
            enabled: section.canInvite
            onClicked: section.settings.membersEditor.invitesEditor.sendInvite()
        }
    }
    KitText {
        objectName: "channel-invite-notice"
        visible: section.settings.membersEditor.invitesEditor.inviteNotice.length > 0
        width: section.width
        wrapMode: Text.Wrap
        text: section.settings.membersEditor.invitesEditor.inviteNotice
        textFormat: Text.PlainText
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: "Invite note: " + section.settings.membersEditor.invitesEditor.inviteNotice
    }
    SectionErrorLine {
        label: "Invite error"
        message: section.settings.membersEditor.invitesEditor.inviteError
    }
    KitText {
        visible: section.settings.membersEditor.invitesEditor.inviteRows.count === 0
        text: "No pending invites."
        textFormat: Text.PlainText
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type12
    }
    ListView {
        id: list
        objectName: "channel-invites-list"
        visible: count > 0
        width: section.width
        height: Math.min(contentHeight, section.listHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.settings.membersEditor.invitesEditor.inviteRows
        delegate: Column {
            id: row
            required property int index
            required property string rowId
            required property string email
            readonly property bool revoking: section.settings.membersEditor.invitesEditor.revokingInviteID === rowId
            width: list.width
            objectName: "channel-invite-" + rowId
            Accessible.role: Accessible.ListItem
            Accessible.name: "Pending invite " + email
            SettingsRowDivider { colors: section.colors; visible: row.index > 0 }
            Item {
                width: parent.width
                height: 34
                SymbolGlyph {
                    id: envelope
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "envelope"
                    size: GhostTheme.type12
                    color: section.colors.textTertiary
                }
                KitText {
                    id: address
                    anchors.left: envelope.right
                    anchors.leftMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 170)
                    text: row.email
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: section.colors.textSecondary
                    font.pointSize: GhostTheme.type12_5
                }
                Rectangle {
                    anchors.left: address.right
                    anchors.leftMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    width: pendingText.implicitWidth + 12
                    height: 16
                    radius: GhostTheme.radius8
                    color: Qt.rgba(0.85, 0.55, 0.28, 0.14)
                    KitText {
                        id: pendingText
                        anchors.centerIn: parent
                        text: "Pending"
                        textFormat: Text.PlainText
                        color: Qt.rgba(0.85, 0.55, 0.28, 1)
                        font.pointSize: GhostTheme.type10
                        font.weight: Font.DemiBold
                    }
                }
                SettingsPillButton {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    colors: section.colors
                    visible: section.settings.canManage
                    text: "Revoke"
                    dimmed: row.revoking
                    enabled: !row.revoking
                    onClicked: section.settings.membersEditor.invitesEditor.revoke(row.rowId)
                }
            }
        }
    }
}
