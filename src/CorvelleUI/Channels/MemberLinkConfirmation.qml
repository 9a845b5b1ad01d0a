import QtQuick
import CorvelleUI

// The question a click on a member's link asks before anything opens: the host the address
// really leads to, large, the whole address below it, then Open and Cancel. Shown while its
// opener asks; Escape cancels.
Rectangle {
    id: card
    property hubPalette colors: HubPalettes.day
    required property MemberLinkOpener opener
    visible: opener.asking
    objectName: "member-link-confirmation"
    width: 360
    height: content.implicitHeight + 28
    radius: GhostTheme.radius12
    color: colors.cardFill
    border.width: 1
    border.color: colors.cardHairline
    Accessible.role: Accessible.Dialog
    Accessible.name: "Open a link to " + opener.pendingHost + "?"
    focus: visible
    Keys.onEscapePressed: opener.cancel()
    onVisibleChanged: if (visible) forceActiveFocus()

    Column {
        id: content
        x: 14
        y: 14
        width: card.width - 28
        spacing: GhostTheme.space8
        KitText {
            objectName: "member-link-host"
            width: parent.width
            text: "Open a link to " + card.opener.pendingHost + "?"
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: card.colors.textPrimary
            font.pointSize: GhostTheme.type13
            font.weight: Font.DemiBold
        }
        KitText {
            objectName: "member-link-address"
            width: parent.width
            text: card.opener.pendingAddress
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
        }
        KitText {
            width: parent.width
            text: "A teammate wrote this link; the text it shows may name another address."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textSecondary
            font.pointSize: GhostTheme.type11
        }
        Row {
            anchors.right: parent.right
            spacing: GhostTheme.space8
            SettingsPillButton {
                objectName: "member-link-cancel"
                colors: card.colors
                text: "Cancel"
                Accessible.name: "Cancel"
                onClicked: card.opener.cancel()
            }
            SettingsPillButton {
                objectName: "member-link-open"
                colors: card.colors
                kind: "accent"
                text: "Open"
                Accessible.name: "Open " + card.opener.pendingHost
                onClicked: card.opener.confirm()
            }
        }
    }
}
