import QtQuick
import CorvelleUI

// The bottom of the chat: the suggestion card while an "@" word finds someone, the companion's
// error line, the one-line composer with Send, and the send error line. The keys go to the
// tab's model first: Return sends (or inserts the highlighted suggestion), and Up, Down and
// Escape act on the card only while it shows; every other key, Tab included, is the field's.
Column {
    id: composer
    property hubPalette palette: HubPalettes.day
    property QtObject chat: null
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property alias field: field
    readonly property alias card: card

    spacing: GhostTheme.space6

    ChannelMentionCard {
        id: card
        width: composer.width
        visible: composer.chat !== null && composer.chat.mentions.shown
        palette: composer.palette
        chat: composer.chat
    }

    KitText {
        objectName: "channel-zibbo-error"
        width: composer.width
        visible: text.length > 0
        text: composer.chat ? composer.chat.zibboError : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: composer.amber
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: composer.chat ? composer.chat.zibboErrorLabel : ""
    }

    Item {
        width: composer.width
        height: Math.max(field.implicitHeight, send.implicitHeight)

        ChannelTextField {
            id: field
            objectName: "channel-chat-composer"
            anchors.left: parent.left
            anchors.right: send.left
            anchors.rightMargin: GhostTheme.space8
            anchors.verticalCenter: parent.verticalCenter
            palette: composer.palette
            placeholder: composer.chat ? composer.chat.placeholder : ""
            text: composer.chat && composer.chat.page ? composer.chat.page.chat.messageDraft : ""
            onTextEdited: {
                if (composer.chat && composer.chat.page)
                    composer.chat.page.chat.messageDraft = text
            }
            Keys.onPressed: (event) => {
                if (composer.chat)
                    event.accepted = composer.chat.composerKey(event.key)
            }
        }

        HubButton {
            id: send
            objectName: "send-button"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: composer.chat ? composer.chat.sendTitle : ""
            enabled: composer.chat !== null && composer.chat.canSend
            focusPolicy: Qt.NoFocus
            onClicked: composer.chat.send()
            contentItem: CapsuleButtonLabel {
                palette: composer.palette
                title: composer.chat ? composer.chat.sendTitle : ""
                busy: composer.chat !== null && composer.chat.sendBusy
            }
        }
    }

    KitText {
        objectName: "send-error-line"
        width: composer.width
        visible: text.length > 0
        text: composer.chat ? composer.chat.sendError : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: composer.amber
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: composer.chat ? composer.chat.sendErrorLabel : ""
    }
}
