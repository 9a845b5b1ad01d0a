import QtQuick
import CorvelleUI

// One message of the chat: its day label when it opens a day, the avatar slot, the bubble and,
// under a reply, the chips of the recordings it cites once its reveal is over. A user message and
// an error reply are plain text; a reply goes through the reply view, typed out while it is the
// one being revealed. In the hub a meta row shows the time and "Copy" on hover; in the overlay a
// copy pill sits on the bubble's corner.
Column {
    id: row
    required property var pane
    required property string messageId
    required property string role
    required property string content
    required property string dayLabel
    required property string rowSpacing
    required property bool firstOfRun
    required property string timeLabel
    required property var sources
    required property bool errorReply

    readonly property hubPalette palette: pane.palette
    readonly property bool fromUser: role === "user"
    readonly property bool compact: pane.skin === "compactOverlay"
    readonly property bool revealing: !fromUser && !errorReply && pane.viewModel.revealingMessageID === messageId
                                      && !pane.reducesMotion
    readonly property bool hovered: hover.hovered
    readonly property bool copied: pane.copiedMessageID === messageId
    readonly property bool metaShown: hovered || copied
    readonly property real bubbleMaxWidth: Math.max(240, (width - 27 - 8) * 0.68)
    readonly property color errorTint: Qt.rgba(0.86, 0.34, 0.34, 1)

    width: ListView.view ? ListView.view.width : implicitWidth
    spacing: 0
    topPadding: dayLabel.length > 0 ? 0 : (rowSpacing === "first" ? 0 : rowSpacing === "grouped" ? 4 : 14)

    HoverHandler {
        id: hover
    }

    Text {
        objectName: "day-label"
        visible: row.dayLabel.length > 0
        width: row.width
        topPadding: row.rowSpacing === "first" ? 2 : 18
        bottomPadding: GhostTheme.space12
        horizontalAlignment: Text.AlignHCenter
        text: row.dayLabel.toUpperCase()
        textFormat: Text.PlainText
        color: row.palette.textTertiary
        font.pointSize: GhostTheme.type10_5
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
    }

    Item {
        width: row.width
        height: Math.max(avatarSlot.height + 3, stack.height)

        Item {
            id: avatarSlot
            x: row.fromUser ? row.width - 27 : 0
            y: 3
            width: 27
            height: row.firstOfRun ? 27 : 1
            ZibboAvatar {
                visible: row.firstOfRun && !row.fromUser
                typing: row.revealing && reveal.running
                reduceMotion: row.pane.reducesMotion
            }
            Rectangle {
                visible: row.firstOfRun && row.fromUser
                width: 27
                height: 27
                radius: 13.5
                color: Qt.rgba(row.palette.accent.r, row.palette.accent.g, row.palette.accent.b,
                               row.palette.isDark ? 0.28 : 0.16)
                border.width: 1
                border.color: Qt.rgba(row.palette.accent.r, row.palette.accent.g, row.palette.accent.b,
                                      row.palette.isDark ? 0.35 : 0.28)
                Accessible.ignored: true
                SymbolGlyph {
                    objectName: "user-avatar-symbol"
                    anchors.centerIn: parent
                    symbol: "person.fill"
                    size: GhostTheme.type11
                    weight: Font.Medium
                    color: row.palette.isDark ? Qt.rgba(1, 1, 1, 0.78) : row.palette.accentBright
                }
            }
        }

        Column {
            id: stack
            x: row.fromUser ? row.width - 27 - 8 - width : 27 + 8
            spacing: GhostTheme.space7

            Row {
                spacing: GhostTheme.space8
                layoutDirection: row.fromUser ? Qt.RightToLeft : Qt.LeftToRight

                Rectangle {
                    id: bubble
                    objectName: "bubble"
                    readonly property real contentMax: row.bubbleMaxWidth - 26
                    width: Math.min(row.bubbleMaxWidth, bubbleContent.width + 26)
                    height: bubbleContent.height + 18
                    radius: GhostTheme.radius14
                    color: row.errorReply ? Qt.rgba(row.errorTint.r, row.errorTint.g, row.errorTint.b, 0.12)
                         : row.fromUser ? Qt.rgba(row.palette.accent.r, row.palette.accent.g, row.palette.accent.b,
                                                  row.palette.isDark ? 0.35 : 0.16)
                         : row.palette.cardFill
                    border.width: row.fromUser ? 0 : 1
                    border.color: row.errorReply ? Qt.rgba(row.errorTint.r, row.errorTint.g, row.errorTint.b, 0.3)
                                                 : row.palette.cardHairline

                    Item {
                        id: bubbleContent
                        x: 13
                        y: 9
                        width: plain.visible ? Math.min(plain.implicitWidth, bubble.contentMax) : bubble.contentMax
                        height: plain.visible ? plain.height : reply.height

                        Text {
                            id: plain
                            objectName: "message-text"
                            visible: row.fromUser || row.errorReply
                            width: Math.min(implicitWidth, bubble.contentMax)
                            text: row.content
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: row.errorReply ? row.errorTint : row.palette.textBody
                            font.pointSize: GhostTheme.type13
                            Accessible.role: Accessible.StaticText
                            Accessible.name: row.content
                        }
                        ZibboMarkdownView {
                            id: reply
                            objectName: "reply-view"
                            visible: !plain.visible
                            width: bubble.contentMax
                            palette: row.palette
                            messageId: row.messageId
                            text: !row.revealing ? row.content
                                : reveal.revealId === row.messageId ? reveal.revealedText : ""
                            wordAlphas: row.revealing ? reveal.wordAlphas : []
                            blockAlpha: row.revealing ? reveal.blockAlpha : -1
                            savedDraftIds: row.pane.viewModel.drafts.savedDraftIDs
                            saveDraftHandler: (id, title, body) => row.pane.viewModel.drafts.saveNoteDraft(id, title, body)
                            actionViewModel: row.pane.viewModel.drafts
                            citedSources: row.sources
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    TapHandler {
                        onTapped: reveal.skipFor(row.messageId)
                    }

                    // The overlay's copy pill, over the bubble's top-trailing corner.
                    CopyButton {
                        visible: row.compact
                        pill: true
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: GhostTheme.space3
                        palette: row.palette
                        copied: row.copied
                        shown: row.metaShown
                        onClicked: row.pane.copy(row.messageId)
                    }
                }

                Row {
                    objectName: "meta-row"
                    visible: !row.compact
                    anchors.bottom: bubble.bottom
                    anchors.bottomMargin: GhostTheme.space4
                    spacing: GhostTheme.space8
                    layoutDirection: row.fromUser ? Qt.RightToLeft : Qt.LeftToRight
                    opacity: row.metaShown ? 1 : 0
                    Text {
                        objectName: "meta-time"
                        text: row.timeLabel
                        textFormat: Text.PlainText
                        color: row.palette.textTertiary
                        font.pointSize: GhostTheme.type10
                    }
                    CopyButton {
                        palette: row.palette
                        copied: row.copied
                        shown: row.metaShown
                        onClicked: row.pane.copy(row.messageId)
                    }
                }
            }

            SourceChipsRow {
                objectName: "source-chips"
                visible: !row.fromUser && row.sources.length > 0 && row.pane.viewModel.revealingMessageID !== row.messageId
                width: row.bubbleMaxWidth
                palette: row.palette
                sources: row.sources
                reduceMotion: row.pane.reducesMotion
                opacity: visible ? 1 : 0
                Behavior on opacity {
                    enabled: !row.pane.reducesMotion
                    NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
                }
                onOpened: index => row.pane.viewModel.transcript.openSource(row.messageId, index)
            }
        }
    }

    readonly property var reveal: pane.reveal
}
