import QtQuick
import CorvelleUI

// A channel's Chat tab on its card: "CHAT" with Refresh, the notice while live updates are
// paused, then the failure card, the intro hint or the feed, the companion's thinking row, and
// the composer. The feed is a list view over the page's messages that makes rows only as they
// come on screen: it opens on the newest message and stays there while the user is there,
// keeps its place while the user reads further up, and at the top brings the page before the
// oldest in above what is on screen without moving it. Every decision is the tab model's.
Item {
    id: view
    property hubPalette palette: HubPalettes.day
    // The channel's ChannelPageViewModel.
    property QtObject page: null
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // The card behind the tab; off where the page draws its own.
    property bool drawsCard: true
    readonly property alias chat: chatModel
    readonly property alias feed: feedList
    readonly property alias composer: composerColumn
    // The composer takes the keyboard when the tab comes on screen (ChannelPageView).
    readonly property Item initialFocus: composerColumn.field

    ChannelChatViewModel {
        id: chatModel
        page: view.page
    }

    HubCardBackground {
        anchors.fill: parent
        visible: view.drawsCard
        palette: view.palette
        radius: GhostTheme.radius15
    }

    Item {
        id: header
        objectName: "chat-header"
        width: parent.width
        height: 14 + Math.max(caption.implicitHeight, refresh.implicitHeight) + 10
        KitText {
            id: caption
            objectName: "chat-caption"
            x: 18
            y: 14 + (parent.height - 24 - implicitHeight) / 2
            text: chatModel.title
            textFormat: Text.PlainText
            color: view.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        HubButton {
            id: refresh
            objectName: "chat-refresh"
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space18
            y: 14 + (parent.height - 24 - height) / 2
            accessibleName: chatModel.refreshLabel
            enabled: chatModel.canRefresh
            onClicked: chatModel.refresh()
            contentItem: SymbolGlyph {
                symbol: "arrow.clockwise"
                size: GhostTheme.type12
                weight: Font.DemiBold
                color: view.palette.textSecondary
                opacity: refresh.enabled ? 1 : 0.4
            }
        }
    }

    Item {
        id: degraded
        anchors.top: header.bottom
        x: 18
        width: parent.width - 36
        height: visible ? degradedLine.implicitHeight + 8 : 0
        visible: chatModel.showsDegradedNotice
        KitText {
            id: degradedLine
            objectName: "chat-degraded"
            width: parent.width
            visible: degraded.visible
            text: chatModel.degradedNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: view.palette.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        id: headerDivider
        anchors.top: degraded.bottom
        width: parent.width
        height: 1
        color: view.palette.cardHairline
    }

    Item {
        id: content
        anchors.top: headerDivider.bottom
        anchors.bottom: thinkingDivider.top
        width: parent.width
        clip: true

        Item {
            objectName: "chat-failure"
            anchors.fill: parent
            anchors.margins: GhostTheme.space24
            visible: chatModel.content === ChannelChatViewModel.Failed
            ChannelLoadFailure {
                anchors.centerIn: parent
                palette: view.palette
                page: view.page ? view.page.feed : null
            }
        }

        KitText {
            objectName: "chat-empty-hint"
            anchors.fill: parent
            anchors.margins: GhostTheme.space24
            visible: chatModel.content === ChannelChatViewModel.Empty
            text: chatModel.emptyHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: view.palette.textTertiary
            font.pointSize: GhostTheme.type13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: feedList
            objectName: "channel-chat-feed"
            anchors.fill: parent
            anchors.leftMargin: GhostTheme.space18
            anchors.rightMargin: GhostTheme.space18
            // The list's 18 points above and below are its header and footer, so that its ends
            // (and positionViewAtEnd) include them.
            header: Item { height: 18 }
            footer: Item { height: 18 }
            spacing: GhostTheme.space12
            visible: chatModel.content === ChannelChatViewModel.Messages
            model: chatModel.feed
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            // The feed scrolls from the keyboard too: the arrows a line, Page Up and Page Down a
            // screen, Home the oldest row held (which asks for an older page) and End the newest.
            activeFocusOnTab: true
            Keys.onPressed: event => {
                var bottom = originY + contentHeight - height
                var screen = Math.max(40, height - 36)
                if (event.key === Qt.Key_Home) {
                    positionViewAtBeginning()
                } else if (event.key === Qt.Key_End) {
                    goToNewest()
                } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_Up) {
                    contentY = Math.max(originY, contentY - (event.key === Qt.Key_Up ? 40 : screen))
                } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Down) {
                    contentY = Math.max(originY, Math.min(bottom, contentY + (event.key === Qt.Key_Down ? 40 : screen)))
                } else {
                    return
                }
                event.accepted = true
            }
            // Reports of where the user is start once the feed stands on its newest message, so
            // that the list's first frame at its top asks for no older page.
            property bool placed: false
            // The row at the top when the older page was asked for, and how far below the top.
            property int anchorRow: -1
            property real anchorOffset: 0

            delegate: ChannelChatMessageRow {
                id: messageRow
                width: ListView.view.width
                palette: view.palette
                // A row kept for reuse is only culled from drawing: hidden, so that assistive
                // technology never reads a message the feed has let go of.
                property bool kept: false
                ListView.onPooled: messageRow.kept = true
                ListView.onReused: messageRow.kept = false
                visible: !messageRow.kept
            }

            // Set while the view moves itself: only the user's moves say where the user is.
            property bool positioning: false
            function goToNewest() {
                if (count === 0)
                    return
                positioning = true
                positionViewAtEnd()
                positioning = false
                placed = true
                chatModel.feedScrolled(true, false)
            }
            function report() {
                if (!placed || !visible || positioning || count === 0)
                    return
                if (atYBeginning) {
                    var top = itemAt(0, contentY + 18)
                    if (top !== null) {
                        anchorRow = indexAt(0, contentY + 18)
                        anchorOffset = top.y - contentY
                    }
                }
                chatModel.feedScrolled(atYEnd, atYBeginning)
            }
            onContentYChanged: report()
            onHeightChanged: {
                // The thinking row or the suggestion card took room: the newest stays in view.
                if (placed && chatModel.followsNewest && !moving) {
                    positioning = true
                    positionViewAtEnd()
                    positioning = false
                }
            }
            onContentHeightChanged: {
                // Rows grow as they are laid out: a feed that follows the newest keeps to it.
                if (placed && chatModel.followsNewest && !moving) {
                    positioning = true
                    positionViewAtEnd()
                    positioning = false
                }
            }
            onVisibleChanged: if (visible) Qt.callLater(goToNewest)
            Component.onCompleted: Qt.callLater(goToNewest)
        }

        Rectangle {
            objectName: "chat-feed-focus"
            anchors.fill: parent
            anchors.margins: GhostTheme.space2
            radius: GhostTheme.radius8
            color: "transparent"
            border.width: 1
            border.color: view.palette.accent
            visible: feedList.visible && feedList.activeFocus
        }
    }

    Connections {
        target: chatModel
        function onScrollToNewest() { Qt.callLater(feedList.goToNewest) }
        function onOlderRowsArrived(count) {
            if (feedList.anchorRow < 0)
                return
            feedList.positioning = true
            feedList.positionViewAtIndex(feedList.anchorRow + count, ListView.Beginning)
            feedList.contentY -= feedList.anchorOffset
            feedList.positioning = false
            feedList.anchorRow = -1
        }
    }

    Rectangle {
        id: thinkingDivider
        anchors.bottom: thinking.top
        width: parent.width
        height: visible ? 1 : 0
        visible: thinking.visible
        color: view.palette.cardHairline
    }
    ChannelChatThinkingRow {
        id: thinking
        anchors.bottom: composerDivider.top
        width: parent.width
        height: visible ? implicitHeight : 0
        visible: chatModel.showsThinking
        palette: view.palette
        text: chatModel.thinkingText
    }

    Rectangle {
        id: composerDivider
        anchors.bottom: composerColumn.top
        anchors.bottomMargin: GhostTheme.space14
        width: parent.width
        height: 1
        color: view.palette.cardHairline
    }
    ChannelChatComposer {
        id: composerColumn
        anchors.bottom: parent.bottom
        anchors.bottomMargin: GhostTheme.space14
        x: 14
        width: parent.width - 28
        palette: view.palette
        chat: chatModel
        amber: view.amber
    }
}
