import QtQuick
import QtTest
import CorvelleUI

// The compact assistant overlay with a real view model over a memory store and a held engine:
// its header and buttons, the empty state, a question through thinking to the revealed reply
// with its source chip, copy, failures, the composer's keys, palettes and hostile text.
Rectangle {
    id: stage
    width: 460
    height: 640
    color: "#808080"

    QtObject {
        id: host
        property int closes: 0
        property int hubOpens: 0
        property var typingReports: []
        function close() { closes++ }
        function openInHub() { hubOpens++ }
        function typingChanged(on) { typingReports = typingReports.concat([on]) }
        function reset() { closes = 0; hubOpens = 0; typingReports = [] }
    }

    Component {
        id: overlayComponent
        ZibboOverlayView {
            x: 20
            y: 20
            actions: host
            reduceMotionOverride: true
        }
    }

    TestCase {
        id: test
        name: "ZibboOverlayView"
        when: windowShown

        function init() { host.reset() }

        function shown(properties) {
            var model = properties.viewModel || chatModels.make(properties.liveLabel || "")
            var view = createTemporaryObject(overlayComponent, stage, {
                palette: properties.palette || HubPalettes.day, viewModel: model,
                autofocusComposer: properties.autofocus !== false })
            verify(view !== null)
            viewFrames.rendered(view)
            return view
        }
        function child(view, name) {
            var found = findChild(view, name)
            verify(found !== null, name)
            return found
        }
        function editor(view) { return child(view, "composer-editor") }
        function save(view, name) {
            var image = grabImage(view)
            image.save(screenshotFolder + "/ZibboOverlayView-" + name + ".png")
            return image
        }
        function typeQuestion(view, text) {
            tryVerify(function() { return editor(view).activeFocus }, 2000, "the composer has the keyboard")
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function messageTexts(view) {
            var list = child(view, "message-list")
            var texts = []
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                if (row)
                    texts.push(row.content)
            }
            return texts
        }

        function test_headerAndEmptyState_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_headerAndEmptyState(data) {
            var view = shown({ palette: data.palette })
            compare(view.width, 420)
            compare(view.height, 600)
            compare(child(view, "overlay-title").text, "Zibbo")
            var hub = child(view, "open-in-hub"), close = child(view, "close-overlay")
            compare(hub.Accessible.name, "Open in Hub")
            compare(close.Accessible.name, "Close Zibbo")
            compare(child(hub, "tooltip").text, hub.Accessible.name)
            compare(child(close, "tooltip").text, close.Accessible.name)
            compare(hub.width, 22); compare(hub.height, 22)
            verify(child(view, "empty-state").visible)
            compare(child(view, "empty-text").text, "Ask me about your week — I was listening.")
            verify(!child(view, "message-list").visible)
            verify(!child(view, "title-bar").visible, "the compact skin has no title bar")
            verify(!child(view, "quick-asks").visible)
            verify(child(view, "composer-placeholder").visible)
            compare(child(view, "composer-placeholder").text, "Message Zibbo…")
            compare(editor(view).Accessible.name, "Message Zibbo…")
            tryVerify(function() { return editor(view).activeFocus })
            save(view, "empty-" + data.tag)
        }

        function test_headerButtonsAnswerAnywhereInTheirSquareAndShowTheirTooltip() {
            var view = shown({})
            var hub = child(view, "open-in-hub"), close = child(view, "close-overlay")
            mouseClick(hub, 1, 1)
            mouseClick(hub, 21, 21)
            compare(host.hubOpens, 2)
            mouseClick(close, 21, 1)
            compare(host.closes, 1)
            mouseMove(close, 11, 11)
            tryVerify(function() { return child(close, "tooltip").visible }, 3000)
            save(view, "tooltip")
        }

        function test_typingIsReportedOnlyWhenTheDraftTurnsEmptyOrNot() {
            var view = shown({})
            var before = chatModels.turns
            typeQuestion(view, "ab")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            keyClick(" ")
            compare(host.typingReports, [true, false, true])
            verify(!child(view, "composer-placeholder").visible)
            // Only spaces: Return sends nothing and the send button stays off.
            keyClick(Qt.Key_Return)
            wait(50)
            compare(chatModels.turns, before)
            verify(!view.viewModel.thinking)
            compare(editor(view).text, " ")
        }

        function test_aQuestionThinksThenRevealsTheReplyWithItsSourceChip() {
            var view = shown({})
            var before = chatModels.turns
            typeQuestion(view, "what did we decide at kickoff?")
            keyClick(Qt.Key_Return)
            compare(editor(view).text, "")
            tryVerify(function() { return view.viewModel.thinking })
            var thinking = child(view, "thinking-row")
            tryVerify(function() { return thinking.visible })
            verify(!child(view, "empty-state").visible)
            verify(!editor(view).enabled, "the composer waits while the reply is pending")
            tryCompare(chatModels, "turns", before + 1)
            compare(view.viewModel.phaseStatus, "Thinking…")
            compare(findChild(thinking, "typing-status").text, "Thinking…")
            save(view, "thinking")
            chatModels.release()
            tryVerify(function() { return !view.viewModel.thinking }, 5000)
            tryVerify(function() { return messageTexts(view).length === 2 }, 5000)
            compare(messageTexts(view)[0], "what did we decide at kickoff?")
            tryCompare(view.viewModel, "selectedTitle", "Kickoff decisions", 3000)
            var list = child(view, "message-list")
            var reply = list.itemAtIndex(1)
            var chip = findChild(reply, "source-chip-0")
            verify(chip !== null)
            tryVerify(function() { return findChild(reply, "source-chips").visible }, 3000)
            compare(chip.Accessible.name, "Open Kickoff decision in your recordings")
            mouseClick(chip, chip.width - 2, chip.height / 2)
            compare(chatModels.openedSources, ["rec-kickoff"])
            tryVerify(function() { return editor(view).activeFocus && editor(view).enabled }, 3000)
            save(view, "replied")
        }

        function test_theCopyPillCopiesTheRawTextAndSaysCopiedForASecond() {
            var model = chatModels.make()
            chatModels.seed("C-copy", "", "copy this?", "**Sure** — the raw text.")
            model.selectConversation("C-copy")
            var view = shown({ viewModel: model })
            tryVerify(function() { return messageTexts(view).length === 2 }, 3000)
            var reply = child(view, "message-list").itemAtIndex(1)
            var bubble = findChild(reply, "bubble")
            mouseMove(bubble, 10, 10)
            var label = findChild(reply, "copy-label")
            tryVerify(function() { return label.parent.parent.opacity === 1 }, 2000)
            mouseClick(label)
            compare(chatModels.copiedText, "**Sure** — the raw text.")
            compare(label.text, "Copied")
            save(view, "copied")
            tryCompare(label, "text", "Copy", 2500)
        }

        function test_aFailedTurnShowsTheErrorBubbleOrHandsTheQuestionBack_data() {
            return [ { tag: "stored", keep: true }, { tag: "lost", keep: false } ]
        }
        function test_aFailedTurnShowsTheErrorBubbleOrHandsTheQuestionBack(data) {
            var view = shown({})
            chatModels.failNext = true
            chatModels.keepQuestion = data.keep
            typeQuestion(view, "will it fail?")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return view.viewModel.thinking })
            chatModels.release()
            tryVerify(function() { return !view.viewModel.thinking }, 5000)
            if (data.keep) {
                tryVerify(function() { return messageTexts(view).length === 2 }, 3000)
                var reply = child(view, "message-list").itemAtIndex(1)
                compare(findChild(reply, "message-text").text, "Couldn't reach the model — try again.")
                verify(findChild(reply, "message-text").visible)
                compare(editor(view).text, "")
            } else {
                tryCompare(editor(view), "text", "will it fail?", 3000)
                var line = findChild(view, "unsent-line")
                verify(line !== null)
                tryVerify(function() { return line.visible })
                compare(line.text, "Couldn't send — try again.")
            }
            save(view, "failed-" + data.tag)
        }

        function test_shiftReturnBreaksTheLineAndTheComposerGrowsToFiveLines() {
            var view = shown({})
            typeQuestion(view, "one")
            var composer = child(view, "composer-editor").parent.parent.parent
            var oneLine = composer.height
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("2")
            compare(editor(view).text, "one\n2")
            tryVerify(function() { return composer.height > oneLine })
            for (var i = 3; i <= 8; ++i) {
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
                keyClick(String(i))
            }
            wait(50)
            var five = composer.height
            fuzzyCompare(five - oneLine, 4 * composer.lineHeight, 2)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("9")
            wait(50)
            compare(composer.height, five, "beyond five lines the composer scrolls")
            save(view, "tall-composer")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(function() { return view.viewModel.thinking })
            chatModels.release()
            tryVerify(function() { return !view.viewModel.thinking }, 5000)
        }

        function test_hostileTextIsShownAsTyped() {
            var model = chatModels.make("Zoom · 3:07")
            var hostile = "<b>bold?</b> &amp; \u202Eevil\u202C \u0001 שלום"
            chatModels.seed("C-bad", "<i>title</i>", hostile, hostile)
            model.selectConversation("C-bad")
            var view = shown({ viewModel: model })
            tryVerify(function() { return messageTexts(view).length === 2 }, 3000)
            var question = child(view, "message-list").itemAtIndex(0)
            var text = findChild(question, "message-text")
            compare(text.text, hostile)
            compare(text.textFormat, Text.PlainText)
            var banner = child(view, "live-banner")
            verify(banner.visible)
            compare(banner.Accessible.name, "Live call context on — Zoom · 3:07")
            save(view, "hostile-live")
        }
    }
}
