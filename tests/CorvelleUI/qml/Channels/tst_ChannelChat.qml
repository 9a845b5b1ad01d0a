import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as Checks

// A channel's Chat tab over page models of the scripted channel service: its texts, labels and
// identifiers, the rows of members and the companion, the degraded line, the failure card and
// the hints, the suggestion card and the composer's keys, the send error, and the feed of a
// 10,000-message channel opening on its newest and paging in older rows without moving what is
// on screen.
Item {
    id: stage
    width: 900
    height: 700

    property hubPalette palette: HubPalettes.day

    Rectangle {
        anchors.fill: parent
        color: stage.palette.pageWash
    }

    Component {
        id: chatComponent
        ChannelChatView {
            x: 20
            y: 20
            width: stage.width - 40
            height: stage.height - 40
            palette: stage.palette
        }
    }

    TestCase {
        name: "ChannelChat"
        when: windowShown

        function cleanup() {
            stage.palette = HubPalettes.day
            channelChatFixtures.reset()
        }

        function makeView(count, options) {
            var page = channelChatFixtures.makePage(count, options === undefined ? {} : options)
            var view = createTemporaryObject(chatComponent, stage, { page: page })
            tryVerify(function() { return page.feed.phase >= 2 && channelChatFixtures.live(page) }, 5000)
            return view
        }
        function shoot(name) {
            viewFrames.rendered(stage)
            grabImage(stage).save(screenshotFolder + "/ChannelChat-" + name + ".png")
        }
        // The card's row of that identifier, once the card has laid it out.
        function cardRow(card, name) {
            tryVerify(function() { return findChild(card, name) !== null }, 2000, name)
            return findChild(card, name)
        }
        // Where an item is on the view now.
        function placeOf(view, item) {
            return item.mapToItem(view, 0, 0).y
        }
        function rowTexts(list) {
            var texts = []
            for (var i = 0; i < list.count; ++i) {
                var item = list.itemAtIndex(i)
                if (item)
                    texts.push(item.content)
            }
            return texts
        }

        function test_theFeedOpensOnTheNewestWithTheTabsTexts() {
            var view = makeView(200)
            var list = view.feed
            tryCompare(list, "count", 200, 5000)
            tryVerify(function() { return list.atYEnd }, 5000)
            var last = list.itemAtIndex(199)
            verify(last !== null, "the newest row is made")
            compare(last.content, "message 200")
            verify(placeOf(view, last) + last.height <= list.mapToItem(view, 0, list.height).y + 1,
                   "the newest row is on screen")
            verify(list.itemAtIndex(0) === null, "rows off screen are not made")
            compare(findChild(view, "chat-caption").text, "CHAT")
            compare(findChild(view, "chat-refresh").Accessible.name, "Refresh chat")
            compare(findChild(view, "chat-degraded").visible, false)
            compare(findChild(view, "channel-chat-composer").placeholder, "Message the channel\u2026")
            compare(findChild(view, "send-button").Accessible.name, "Send")
            compare(findChild(view, "channel-mention-autocomplete").visible, false)
            shoot("loaded-day")
            stage.palette = HubPalettes.night
            shoot("loaded-night")
        }

        function test_rowsShowTheirAuthorsMentionsAndBadInputAsTyped() {
            var view = makeView(0, { rows: [
                { id: "b1", userID: "u-ben", content: "<b>bold</b> & \u05e9\u05dc\u05d5\u05dd \u0007end" },
                { id: "b2", userID: "u-ben", content: "@ana, can you check @ben's deck? @zibbo @anastasia", mentions: ["u-ana"] },
                { id: "b3", userID: "u-ana", content: "On it \u2014 @ben", mentions: ["u-ben"] },
                { id: "z1", userID: "u-ana", content: "Two tasks are open: <i>deck</i> & notes.", authorKind: "zibbo" },
                { id: "b4", userID: "u-cy", content: "A long body that wraps over several lines of the bubble without ever reaching the far gap on the right of the pane, however long it grows, because the row keeps fifty-six points free." },
            ] })
            var list = view.feed
            tryCompare(list, "count", 5, 5000)
            tryVerify(function() { return list.itemAtIndex(4) !== null }, 5000)

            var plain = list.itemAtIndex(0)
            compare(plain.Accessible.name, "ben@example.com: <b>bold</b> & \u05e9\u05dc\u05d5\u05dd \u0007end")
            compare(findChild(plain, "body-text").text, "<b>bold</b> & \u05e9\u05dc\u05d5\u05dd \u0007end")
            compare(findChild(plain, "body-text").textFormat, Text.PlainText)
            compare(findChild(plain, "message-author").text, "ben@example.com")
            compare(findChild(plain, "mention-band").visible, false)
            compare(plain.objectName, "", "member rows carry no identifier")

            var mentioning = list.itemAtIndex(1)
            compare(mentioning.Accessible.name,
                    "ben@example.com: @ana, can you check @ben's deck? @zibbo @anastasia, mentions you")
            compare(findChild(mentioning, "mention-band").visible, true)
            var runs = findChild(mentioning, "body-runs")
            verify(runs !== null, "a body with a mention is drawn as runs")
            compare(runs.text, "@ana, can you check @ben's deck? @zibbo @anastasia")
            var spans = runs.mentionSpans()
            compare(spans.length, 1, "only the mentioned member's handle stands out")
            compare(spans[0].text, "@ana")

            var mine = list.itemAtIndex(2)
            compare(findChild(mine, "message-author").text, "You")
            compare(mine.Accessible.name, "You: On it \u2014 @ben")
            var bubble = findChild(mine, "message-bubble")
            var right = bubble.mapToItem(mine, bubble.width, 0).x
            fuzzyCompare(right, mine.width, 1, "the user's own message hugs the right edge")
            compare(bubble.color, stage.palette.royal)
            compare(findChild(mine, "member-avatar").item, null, "no avatar beside the user's own")
            compare(findChild(mine, "body-runs").mentionSpans()[0].text, "@ben")

            var zibbo = list.itemAtIndex(3)
            compare(zibbo.objectName, "channel-zibbo-message-z1")
            // The user's own question: the answer names its asker.
            compare(zibbo.Accessible.name, "Zibbo, for you: Two tasks are open: <i>deck</i> & notes.")
            compare(findChild(zibbo, "message-author").text, "Zibbo, for you")
            compare(findChild(zibbo, "body-text").text, "Two tasks are open: <i>deck</i> & notes.")
            verify(findChild(zibbo, "zibbo-avatar").item !== null)
            shoot("zibbo-for-you-day")

            var longRow = list.itemAtIndex(4)
            var longBubble = findChild(longRow, "message-bubble")
            verify(findChild(longRow, "body-text").lineCount > 1, "a long body wraps")
            verify(longBubble.mapToItem(longRow, longBubble.width, 0).x <= longRow.width - 56 + 1,
                   "and keeps the far gap free")
            compare(findChild(longRow, "message-author").text, "UC")
            shoot("rows-day")
            stage.palette = HubPalettes.night
            shoot("rows-night")
        }

        function test_theHintsAndTheFailureCardTakeTheFeedsPlace() {
            var alone = makeView(0, { members: 1 })
            tryCompare(findChild(alone, "chat-empty-hint"), "visible", true, 5000)
            compare(findChild(alone, "chat-empty-hint").text, "Just you so far \u2014 invite the team, or ask @zibbo anything.")
            alone.destroy()

            var team = makeView(0)
            tryCompare(findChild(team, "chat-empty-hint"), "text",
                       "This is the team's room \u2014 and @zibbo answers with the channel's memory.", 5000)
            team.destroy()

            var failed = makeView(30, { failLoad: true })
            var failure = findChild(failed, "chat-failure")
            tryCompare(failure, "visible", true, 5000)
            compare(failed.feed.visible, false)
            compare(findChild(failed, "chat-empty-hint").visible, false)
            shoot("failed-day")
            stage.palette = HubPalettes.night
            shoot("failed-night")
            stage.palette = HubPalettes.day
            channelChatFixtures.loadMessagesAgain(failed.page)
            compare(findChild(failure, "channel-load-failed").text, "Couldn't load this channel.")
            var retry = findChild(failure, "channel-load-retry")
            compare(retry.Accessible.name, "Retry loading channel")
            mouseClick(retry)
            tryCompare(failed.feed, "count", 30, 5000)
            compare(failure.visible, false)
            compare(failed.feed.visible, true)
        }

        function test_thePausedFeedShowsItsLine() {
            var view = makeView(40)
            tryCompare(view.feed, "count", 40, 5000)
            var line = findChild(view, "chat-degraded")
            channelChatFixtures.feedState(view.page, "degraded")
            tryCompare(line, "visible", true, 5000)
            compare(line.text, "Live updates paused \u2014 reconnecting.")
            compare(line.Accessible.name, "Live updates paused \u2014 reconnecting.")
            compare(line.color.toString(), stage.palette.textTertiary.toString())
            shoot("degraded-day")
            stage.palette = HubPalettes.night
            shoot("degraded-night")
            channelChatFixtures.feedState(view.page, "connected")
            tryCompare(line, "visible", false, 5000)
        }

        function test_askingZibboShowsTheThinkingRowUntilTheAnswer() {
            var view = makeView(12)
            tryCompare(view.feed, "count", 12, 5000)
            var field = findChild(view, "channel-chat-composer")
            view.page.chat.messageDraft = "@zibbo what is open?"
            compare(field.text, "@zibbo what is open?")
            compare(findChild(view, "channel-mention-autocomplete").visible, false, "no word being typed")
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            var thinking = findChild(view, "channel-zibbo-thinking")
            tryCompare(thinking, "visible", true, 5000)
            compare(thinking.Accessible.name, "Zibbo is thinking\u2026")
            compare(findChild(thinking, "thinking-text").text, "Zibbo is thinking\u2026")
            compare(field.text, "")
            tryVerify(function() { return view.feed.atYEnd }, 5000)
            shoot("thinking-day")
            stage.palette = HubPalettes.night
            shoot("thinking-night")
            channelChatFixtures.answerZibbo(view.page, "Two tasks are open.")
            tryCompare(thinking, "visible", false, 5000)
            tryCompare(view.feed, "count", 14, 5000)
            tryVerify(function() { return view.feed.atYEnd }, 5000)
            var reply = findChild(view.feed, "channel-zibbo-message-m-zibbo-2")
            verify(reply !== null)
            compare(reply.Accessible.name.indexOf("Zibbo, for you: "), 0)
        }

        function test_theComposerKeysActOnTheCardOnlyWhileItShows() {
            var view = makeView(3)
            tryCompare(view.feed, "count", 3, 5000)
            var field = findChild(view, "channel-chat-composer")
            var card = findChild(view, "channel-mention-autocomplete")
            field.forceActiveFocus()

            keyClick("@")
            tryCompare(card, "visible", true, 2000)
            compare(card.Accessible.name, "Mention suggestions")
            var rows = findChild(card, "mention-rows")
            compare(rows.count, 4)
            compare(card.height, 4 * 30 + 8)
            var zibboRow = cardRow(card, "channel-mention-zibbo")
            compare(zibboRow.Accessible.name, "Ask @zibbo, Ask the channel")
            compare(zibboRow.selected, true)
            var benRow = cardRow(card, "channel-mention-row-u-ben")
            compare(benRow.Accessible.name, "Mention @ben")
            compare(findChild(benRow, "mention-detail").text, "ben@example.com")
            compare(cardRow(card, "channel-mention-row-u-cy").Accessible.name, "Mention @UC")
            shoot("suggestions-day")

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(view.page.chat.mentionHighlightIndex, 2)
            tryCompare(findChild(card, "channel-mention-row-u-ben"), "selected", true)
            keyClick(Qt.Key_Up)
            compare(view.page.chat.mentionHighlightIndex, 1)
            keyClick(Qt.Key_Tab)
            compare(field.text, "@", "Tab inserts nothing")
            field.forceActiveFocus()

            keyClick(Qt.Key_Escape)
            compare(card.visible, false, "Escape hides the card at once")
            keyClick("b")
            tryCompare(card, "visible", true)
            compare(findChild(card, "mention-rows").count, 1)
            keyClick(Qt.Key_Return)
            compare(field.text, "@ben ")
            compare(view.page.chat.messageDraft, "@ben ")
            compare(card.visible, false)
            compare(channelChatFixtures.calls(view.page, "postMessageWithMentions"), 0, "Return on the card never sends")

            // The card hidden: the arrows and Escape are the field's; Return sends.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Escape)
            compare(field.text, "@ben ")
            keyClick("h")
            keyClick("i")
            keyClick(Qt.Key_Return)
            tryCompare(view.feed, "count", 4, 5000)
            compare(field.text, "")
            tryCompare(view.page.chat, "isSending", false, 5000)
            compare(channelChatFixtures.calls(view.page, "postMessageWithMentions:@ben hi"), 1)
            tryVerify(function() { return view.feed.atYEnd }, 5000)
        }

        function test_theCardScrollsToKeepTheHighlightInView() {
            var view = makeView(3, { extraMembers: 8 })
            tryCompare(view.feed, "count", 3, 5000)
            var field = findChild(view, "channel-chat-composer")
            var card = findChild(view, "channel-mention-autocomplete")
            field.forceActiveFocus()
            keyClick("@")
            tryCompare(card, "visible", true, 2000)
            var rows = findChild(card, "mention-rows")
            compare(rows.count, 12)
            compare(card.height, 6 * 30 + 8, "six rows at a time")
            for (var i = 0; i < 8; ++i)
                keyClick(Qt.Key_Down)
            compare(view.page.chat.mentionHighlightIndex, 8)
            tryVerify(function() {
                var item = rows.itemAtIndex(8)
                return item !== null && item.y >= rows.contentY - 0.5 && item.y + item.height <= rows.contentY + rows.height + 0.5
            }, 2000, "the highlighted ninth row is in view")
            verify(rows.itemAtIndex(8).selected)
            shoot("suggestions-scrolled")
            for (var j = 0; j < 20; ++j)
                keyClick(Qt.Key_Down)
            compare(view.page.chat.mentionHighlightIndex, 11, "Down stops at the last row")
            mouseClick(rows.itemAtIndex(11))
            compare(field.text, "@UB ")
        }

        function test_theRefreshButtonReadsTheChannelAgain() {
            var view = makeView(5)
            tryCompare(view.feed, "count", 5, 5000)
            var refresh = findChild(view, "chat-refresh")
            tryCompare(refresh, "enabled", true, 5000)
            var before = channelChatFixtures.calls(view.page, "listMessages") - channelChatFixtures.calls(view.page, "listMessagesBefore")
            verify(before > 0, "the load read the messages")
            mouseClick(refresh)
            tryVerify(function() {
                return channelChatFixtures.calls(view.page, "listMessages") - channelChatFixtures.calls(view.page, "listMessagesBefore") === before + 1
            }, 5000)
            tryCompare(view.page.feed, "isRefreshing", false, 5000)
            tryCompare(refresh, "enabled", true, 5000)
            compare(view.feed.count, 5)
            compare(view.feed.itemAtIndex(4).content, "message 5")
        }

        function test_theArrowsMoveTheHighlightWithoutWrapping_data() {
            var down = Qt.Key_Down
            var up = Qt.Key_Up
            return [
                { tag: "two rows, Down three times", options: { members: 1 }, rows: 2, keys: [down, down, down], index: 1 },
                { tag: "two rows, Up from the first", options: { members: 1 }, rows: 2, keys: [up], index: 0 },
                { tag: "two rows, Down then Up twice", options: { members: 1 }, rows: 2, keys: [down, up, up], index: 0 },
                { tag: "four rows, Down past the last", options: {}, rows: 4, keys: [down, down, down, down, down], index: 3 },
                { tag: "four rows, Up from the last", options: {}, rows: 4, keys: [down, down, down, up], index: 2 },
            ]
        }
        function test_theArrowsMoveTheHighlightWithoutWrapping(data) {
            var view = makeView(3, data.options)
            tryCompare(view.feed, "count", 3, 5000)
            var field = findChild(view, "channel-chat-composer")
            var card = findChild(view, "channel-mention-autocomplete")
            field.forceActiveFocus()
            keyClick("@")
            tryCompare(card, "visible", true, 2000)
            var rows = findChild(card, "mention-rows")
            compare(rows.count, data.rows)
            data.keys.forEach(function(key) { keyClick(key) })
            compare(view.page.chat.mentionHighlightIndex, data.index)
            compare(field.text, "@", "the arrows move only the highlight")
            verify(card.visible)
            for (var i = 0; i < rows.count; ++i) {
                tryVerify(function() { return rows.itemAtIndex(i) !== null }, 2000, "row " + i + " is made")
                var row = rows.itemAtIndex(i)
                tryCompare(row, "selected", i === data.index, 2000, "row " + i)
            }
        }

        // Each step is typed text, a key, or { click: the identifier of what is clicked }. `sent`
        // is the one message the steps post (null for none), `tokens` the picks still waiting
        // for the send, `mentions` whom the sent message mentions.
        function test_returnEscapeAndThePicksInTheComposer_data() {
            var ret = Qt.Key_Return
            var esc = Qt.Key_Escape
            var down = Qt.Key_Down
            return [
                { tag: "Return after Escape sends the text as it is", steps: ["hi @b", esc, ret], text: "", sent: "hi @b", mentions: [] },
                { tag: "Return on the list picks the member and sends nothing", steps: ["@b", ret], text: "@ben ", sent: null, tokens: ["ben:u-ben"] },
                { tag: "a second Return sends the pick", steps: ["@b", ret, ret], text: "", sent: "@ben", mentions: ["u-ben"] },
                { tag: "the companion picked by Return adds no token", steps: ["ask @zi", ret], text: "ask @zibbo ", sent: null, tokens: [] },
                { tag: "the companion row clicked adds no token", steps: ["@", { click: "channel-mention-zibbo" }], text: "@zibbo ", sent: null, tokens: [] },
                { tag: "a member row clicked", steps: ["@", { click: "channel-mention-row-u-ben" }], text: "@ben ", sent: null, tokens: ["ben:u-ben"] },
                { tag: "a member without an address is named by initials", steps: ["@u", ret], text: "@UC ", sent: null, tokens: ["UC:u-cy"] },
                { tag: "Send sends while the list is open", steps: ["@b", { click: "send-button" }], text: "", sent: "@b", mentions: [] },
                { tag: "two quick Returns send once", steps: ["hi", ret, ret], text: "", sent: "hi", mentions: [] },
                { tag: "Escape then a letter that still matches opens the list again", steps: ["@b", esc, "e"], text: "@be", sent: null, tokens: [], listShown: true },
                { tag: "past the sixth row Return picks the row at the highlight", options: { extraMembers: 8 },
                  steps: ["@", down, down, down, down, down, down, down, ret], text: "@UB ", sent: null, tokens: ["UB:u-b3"] },
            ]
        }
        function test_returnEscapeAndThePicksInTheComposer(data) {
            var view = makeView(3, data.options)
            tryCompare(view.feed, "count", 3, 5000)
            var field = findChild(view, "channel-chat-composer")
            var card = findChild(view, "channel-mention-autocomplete")
            field.forceActiveFocus()
            data.steps.forEach(function(step) {
                if (typeof step === "string") {
                    for (var i = 0; i < step.length; ++i)
                        keyClick(step[i])
                    return
                }
                if (typeof step === "number") {
                    keyClick(step)
                    return
                }
                var item = null
                tryVerify(function() { item = findChild(view, step.click); return item !== null && item.visible }, 2000, step.click)
                // Clicked once a drawn frame shows it where it stays: the list opening above the
                // composer lays the chat out again, and a row moved between the press and the
                // release is not clicked. A grab draws a frame at once, laid out.
                var seenAt = null
                tryVerify(function() {
                    grabImage(view)
                    var at = item.mapToItem(null, 0, 0)
                    var still = seenAt !== null && seenAt.x === at.x && seenAt.y === at.y
                    seenAt = at
                    return still
                }, 2000, step.click + " stays where it is")
                mouseClick(item)
            })
            compare(field.text, data.text)
            compare(view.page.chat.messageDraft, data.text)
            compare(card.visible, data.listShown === true)
            if (data.sent === null) {
                wait(50)
                compare(channelChatFixtures.calls(view.page, "postMessageWithMentions"), 0, "nothing is sent")
                compare(channelChatFixtures.mentionTokens(view.page), data.tokens)
                return
            }
            tryCompare(view.feed, "count", 4, 5000)
            tryCompare(view.page.chat, "isSending", false, 5000)
            compare(channelChatFixtures.calls(view.page, "postMessageWithMentions"), 1)
            compare(channelChatFixtures.calls(view.page, "postMessageWithMentions:" + data.sent), 1)
            tryVerify(function() { return view.feed.itemAtIndex(3) !== null }, 2000)
            compare(view.feed.itemAtIndex(3).content, data.sent)
            compare(channelChatFixtures.newestMentions(view.page), data.mentions)
        }

        function test_aFailedSendShowsItsLineAndGivesTheTextBack() {
            var view = makeView(5)
            tryCompare(view.feed, "count", 5, 5000)
            channelChatFixtures.failPosts(view.page, "The server is down.")
            var field = findChild(view, "channel-chat-composer")
            field.forceActiveFocus()
            view.page.chat.messageDraft = "  ship <it> & go  "
            mouseClick(findChild(view, "send-button"))
            var error = findChild(view, "send-error-line")
            tryCompare(error, "visible", true, 5000)
            verify(error.text.length > 0)
            compare(error.text, view.page.chat.messageError)
            compare(error.Accessible.name, "Send error: " + view.page.chat.messageError)
            compare(field.text, "ship <it> & go")
            compare(view.feed.count, 5, "the temporary row is gone")
            compare(findChild(view, "send-button").enabled, true)
            shoot("send-error")
        }

        function test_aLiveMessageBringsTheFeedAlongOnlyAtTheBottom() {
            var view = makeView(200)
            var list = view.feed
            tryCompare(list, "count", 200, 5000)
            tryVerify(function() { return list.atYEnd }, 5000)
            channelChatFixtures.arrives(view.page, "live1", "u-ben", "fresh one")
            tryCompare(list, "count", 201, 5000)
            tryVerify(function() { return list.atYEnd && list.itemAtIndex(200) !== null }, 5000)

            // Reading further up: the place holds when the next one comes. (The arrival's own
            // move to the newest, queued for after the rows are laid out, goes first.)
            wait(200)
            list.contentY -= 600
            wait(50)
            verify(!list.atYEnd)
            var reading = list.contentY
            channelChatFixtures.arrives(view.page, "live2", "u-ben", "another")
            tryCompare(list, "count", 202, 5000)
            wait(100)
            compare(list.contentY, reading)
        }

        function test_theFeedScrollsFromTheKeyboard() {
            var view = makeView(10000)
            var list = view.feed
            tryCompare(list, "count", 200, 5000)
            tryVerify(function() { return list.atYEnd }, 5000)
            var frame = findChild(view, "chat-feed-focus")
            verify(!frame.visible, "no focus frame before the feed has the focus")
            list.forceActiveFocus()
            verify(frame.visible)
            shoot("feed-focused")

            var bottom = list.contentY
            keyClick(Qt.Key_Up)
            compare(list.contentY, bottom - 40)
            keyClick(Qt.Key_PageUp)
            fuzzyCompare(list.contentY, bottom - 40 - (list.height - 36), 0.5)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_PageDown)
            tryVerify(function() { return list.atYEnd }, 2000, "Page Down stops at the newest")
            compare(channelChatFixtures.calls(view.page, "listMessagesBefore"), 0)

            // Home reaches the oldest row held, which asks for the page before it; the rows on
            // screen stay where they are.
            keyClick(Qt.Key_Home)
            tryCompare(list, "count", 400, 5000)
            compare(channelChatFixtures.calls(view.page, "listMessagesBefore"), 1)
            tryVerify(function() { return list.itemAtIndex(200) !== null }, 2000)
            compare(list.itemAtIndex(200).content, "message 9801")
            verify(!list.atYBeginning)
            keyClick(Qt.Key_Home)
            tryCompare(list, "count", 600, 5000)

            keyClick(Qt.Key_End)
            tryVerify(function() { return list.atYEnd }, 2000)
            compare(list.itemAtIndex(599).content, "message 10000")
            verify(view.chat.followsNewest, "End follows the newest again")
        }

        // Rows the feed lets go of when it grows shorter are kept for reuse, hidden: no message
        // beyond the feed's reach is shown or read out.
        function test_rowsKeptForReuseAreHidden() {
            var view = makeView(200)
            var list = view.feed
            tryCompare(list, "count", 200, 5000)
            tryVerify(function() { return list.atYEnd }, 5000)
            viewFrames.rendered(view)
            function isRow(item) { return item.messageID !== undefined }
            stage.height = 260
            try {
                // Read at once: the list lets its pool go at a later layout.
                list.forceLayout()
                var kept = Checks.keptRows(list, isRow)
                verify(kept.length > 0, "the shorter feed kept let-go rows for reuse")
                kept.forEach(function(row) {
                    verify(!row.visible, "a kept row still shows " + row.content)
                })
                // Scrolling up takes kept rows back: each row the feed holds shows.
                list.contentY -= 800
                viewFrames.rendered(view)
                for (var i = 0; i < list.count; ++i) {
                    var row = list.itemAtIndex(i)
                    if (row)
                        verify(row.visible, "a reused row stays hidden: " + row.content)
                }
            } finally {
                stage.height = 700
            }
        }

        function test_tenThousandMessagesPageInAboveWithoutMovingTheRowsOnScreen() {
            var view = makeView(10000)
            var list = view.feed
            tryCompare(list, "count", 200, 5000)
            tryVerify(function() { return list.atYEnd }, 5000)
            compare(list.itemAtIndex(199).content, "message 10000")
            compare(channelChatFixtures.calls(view.page, "listMessagesBefore"), 0, "opening asks for no older page")
            for (var page = 1; page <= 49; ++page) {
                list.positionViewAtBeginning()
                var top = list.itemAtIndex(0)
                var topText = top.content
                var before = placeOf(view, top)
                tryCompare(list, "count", 200 * (page + 1), 5000)
                var moved = list.itemAtIndex(200)
                tryVerify(function() { return list.itemAtIndex(200) !== null }, 2000)
                moved = list.itemAtIndex(200)
                compare(moved.content, topText)
                fuzzyCompare(placeOf(view, moved), before, 1, "page " + page + " moved the rows on screen")
            }
            compare(channelChatFixtures.calls(view.page, "listMessagesBefore"), 49)
            list.positionViewAtBeginning()
            tryVerify(function() { return list.itemAtIndex(0) !== null }, 2000)
            compare(list.itemAtIndex(0).content, "message 1")
            // The last full page may have had more before it: one more ask finds nothing, and
            // then the top asks no more.
            tryCompare(view.page.feed, "hasOlderMessages", false, 5000)
            compare(list.count, 10000)
            list.positionViewAtEnd()
            list.positionViewAtBeginning()
            wait(100)
            compare(channelChatFixtures.calls(view.page, "listMessagesBefore"), 50, "nothing older to ask for")
            var texts = rowTexts(list)
            verify(texts.length > 0)
            for (var i = 1; i < texts.length; ++i)
                compare(texts[i], "message " + (i + 1), "each message once, in order")
            shoot("ten-thousand-top")
        }
    }
}
