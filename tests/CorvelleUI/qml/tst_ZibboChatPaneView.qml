import QtQuick
import QtTest
import CorvelleUI

// The chat pane in the hub's full skin over a real view model and a memory store: the title bar,
// day labels, the hover meta row, source chips held back while a reply is revealed, quick asks
// while idle, and the export's failure line; day and night.
Rectangle {
    id: stage
    width: 720
    height: 620
    color: HubPalettes.day.pageWash

    Component {
        id: paneComponent
        ZibboChatPaneView {
            x: 10
            y: 10
            width: 700
            height: 600
            skin: "hubFull"
        }
    }

    TestCase {
        id: test
        name: "ZibboChatPaneView"
        when: windowShown

        readonly property var months: ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                       "Nov", "Dec"]

        function shown(model, properties) {
            var settings = { palette: HubPalettes.day, viewModel: model, reduceMotionOverride: true }
            for (var key in properties)
                settings[key] = properties[key]
            stage.color = settings.palette.pageWash
            var view = createTemporaryObject(paneComponent, stage, settings)
            verify(view !== null)
            waitForRendering(view)
            return view
        }
        function child(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }
        function rowAt(view, index) {
            var list = child(view, "message-list")
            list.positionViewAtIndex(index, ListView.Contain)
            var row = list.itemAtIndex(index)
            verify(row !== null, "row " + index)
            return row
        }
        function save(view, name) {
            grabImage(view).save(screenshotFolder + "/ZibboChatPaneView-" + name + ".png")
        }
        // A conversation over three days: nine days ago, yesterday and today.
        function threeDays(model) {
            chatModels.seed("C-days", "Kickoff decisions", "what did we decide?", "Ship the **aha loop** first.",
                            "Kickoff decision")
            chatModels.appendExchange("C-days", "and before that?", "We kept the build green.", 9)
            chatModels.appendExchange("C-days", "anything yesterday?", "Nothing new.", 1)
            model.selectConversation("C-days")
        }
        function dayLabelOf(daysAgo) {
            var when = new Date(Date.now() - daysAgo * 86400 * 1000)
            return (when.getDate() + " " + months[when.getMonth()]).toUpperCase()
        }

        function test_theHubSkinShowsTheTitleBarAndOneDayLabelPerDay_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_theHubSkinShowsTheTitleBarAndOneDayLabelPerDay(data) {
            var model = chatModels.make()
            threeDays(model)
            var view = shown(model, { palette: data.palette, quickAsks: [ { label: "Recap my week", prompt: "recap" } ] })
            var list = child(view, "message-list")
            tryCompare(list, "count", 6, 3000)
            verify(child(view, "title-bar").visible, "the hub skin has its title bar")
            compare(child(view, "chat-title").text, "Kickoff decisions")
            compare(child(view, "export-button").Accessible.name, "Export conversation")
            verify(!child(view, "empty-state").visible)
            verify(child(view, "quick-asks").visible, "quick asks while idle")

            // The messages come oldest first; each day's first message carries its label.
            var labels = []
            for (var i = 0; i < list.count; ++i) {
                var label = findChild(rowAt(view, i), "day-label")
                labels.push(label.visible ? label.text : "")
            }
            compare(labels, [dayLabelOf(9), "", "YESTERDAY", "", "TODAY", ""])
            // Nothing hovered: no meta row in the picture.
            mouseMove(view, 5, view.height - 5)
            tryCompare(child(rowAt(view, 5), "meta-row"), "opacity", 0, 2000)
            list.positionViewAtBeginning()
            waitForRendering(view)
            save(view, "days-" + data.tag)
        }

        function test_theMetaRowShowsTheTimeAndCopyOnlyWhileTheMessageIsHovered() {
            var model = chatModels.make()
            threeDays(model)
            var view = shown(model, {})
            var list = child(view, "message-list")
            tryCompare(list, "count", 6, 3000)
            var reply = rowAt(view, 5)
            var meta = child(reply, "meta-row")
            verify(meta.visible, "the hub skin has the meta row")
            compare(meta.opacity, 0)
            verify(/^\d{1,2}:\d\d (AM|PM)$/.test(child(meta, "meta-time").text), child(meta, "meta-time").text)
            mouseMove(child(reply, "bubble"), 10, 10)
            tryCompare(meta, "opacity", 1, 2000)
            compare(child(meta, "copy-label").text, "Copy")
            save(view, "hover-meta")
            mouseClick(child(meta, "copy-label"))
            compare(chatModels.copiedText, "Ship the **aha loop** first.")
            compare(child(meta, "copy-label").text, "Copied")
            // Away from the message the row stays while "Copied" shows, then goes.
            mouseMove(view, 5, view.height - 5)
            compare(meta.opacity, 1)
            tryCompare(meta, "opacity", 0, 2500)
            compare(child(meta, "copy-label").text, "Copy")
        }

        function test_sourceChipsWaitForTheRevealToEnd() {
            var model = chatModels.make()
            chatModels.seed("C-chips", "Chips", "what did we decide?",
                            "Ship the **aha loop** first and keep the build green. Then we look at onboarding, the "
                            + "pricing page and the beta list again next week, once the numbers from the first "
                            + "cohort are in and the team has had a chance to read them over together.",
                            "Kickoff decision")
            model.selectConversation("C-chips")
            var view = shown(model, { reduceMotionOverride: false })
            var list = child(view, "message-list")
            tryCompare(list, "count", 2, 3000)
            var chips = child(rowAt(view, 1), "source-chips")
            verify(chips.visible, "a settled reply shows its chips")
            model.revealingMessageID = "C-chips-a"
            verify(!chips.visible, "no chips while the reply is revealed")
            verify(view.reveal.running)
            tryVerify(function() { return view.reveal.revealedText.length >= 40 }, 5000, "the first words are out")
            verify(view.reveal.running)
            verify(!chips.visible, "still no chips part way through")
            save(view, "revealing")
            // A click on the bubble ends the reveal and the chips come in.
            mouseClick(child(rowAt(view, 1), "bubble"), 20, 10)
            tryVerify(function() { return chips.visible }, 3000)
            compare(model.revealingMessageID, "")
            compare(child(chips, "source-chip-0").Accessible.name, "Open Kickoff decision in your recordings")
        }

        function test_quickAsksHideWhileThinking() {
            var model = chatModels.make()
            threeDays(model)
            var view = shown(model, { quickAsks: [ { label: "Recap my week", prompt: "recap my week" } ] })
            tryCompare(child(view, "message-list"), "count", 6, 3000)
            var asks = child(view, "quick-asks")
            verify(asks.visible)
            var before = chatModels.turns
            var chip = null
            for (var i = 0; i < asks.children.length; ++i)
                if (asks.children[i].width > 0)
                    chip = asks.children[i]
            verify(chip !== null, "the quick ask's chip")
            compare(chip.Accessible.name, "Recap my week")
            mouseClick(chip, chip.width - 3, chip.height / 2)
            tryVerify(function() { return model.thinking }, 2000)
            verify(!asks.visible, "quick asks hide while a reply is pending")
            tryCompare(chatModels, "turns", before + 1)
            // The thinking row under the last message is scrolled fully into sight once it is
            // laid out.
            var list = child(view, "message-list")
            var thinking = child(view, "thinking-row")
            mouseMove(view, 5, 5)
            wait(300)
            waitForRendering(view)
            verify(thinking.visible)
            compare(thinking.mapToItem(list, 0, thinking.height).y <= list.height + 0.5, true,
                    "the thinking row's bottom is in sight")
            save(view, "thinking-with-messages")
            chatModels.release()
            tryVerify(function() { return !model.thinking }, 5000)
            tryVerify(function() { return asks.visible }, 3000)
        }

        function test_anExportThatCannotBeWrittenSaysSoForAWhile_data() {
            return [
                { tag: "refused by the disk", file: "file:///tmp/corvelle-export-test.md", fails: true },
                { tag: "not a local file", file: "https://example.invalid/chat.md", fails: false },
            ]
        }
        function test_anExportThatCannotBeWrittenSaysSoForAWhile(data) {
            var model = chatModels.make()
            threeDays(model)
            var view = shown(model, {})
            tryCompare(child(view, "message-list"), "count", 6, 3000)
            chatModels.exportFails = data.fails
            var failed = child(view, "export-failed")
            verify(!failed.visible)
            mouseClick(child(view, "export-button"))
            var loader = child(view, "export-loader")
            tryVerify(function() { return loader.item !== null }, 3000)
            loader.item.reject()
            loader.item.chosen(data.file)
            tryVerify(function() { return failed.visible }, 3000)
            compare(failed.text, "Couldn't save the conversation.")
            compare(chatModels.exported.length, 0)
            save(view, "export-failed")
            tryVerify(function() { return !failed.visible }, 6000)
        }

        function test_anExportThatIsWrittenShowsNoFailure() {
            var model = chatModels.make()
            threeDays(model)
            var view = shown(model, {})
            tryCompare(child(view, "message-list"), "count", 6, 3000)
            mouseClick(child(view, "export-button"))
            var loader = child(view, "export-loader")
            tryVerify(function() { return loader.item !== null }, 3000)
            loader.item.reject()
            loader.item.chosen("file:///tmp/corvelle-export-test.md")
            tryVerify(function() { return chatModels.exported.length === 1 }, 3000)
            compare(chatModels.exported, ["/tmp/corvelle-export-test.md"])
            verify(!child(view, "export-failed").visible)
        }
    }
}
