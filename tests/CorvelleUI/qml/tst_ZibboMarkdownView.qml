import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

// The reply view: every block kind in both palettes, the reveal on a manual clock, what stays
// literal, links, the note card as a user meets it, and replies built to break it.
Rectangle {
    id: stage
    width: 700
    height: 1400
    color: "white"

    readonly property string everyKind: "# Plan for the week\n"
        + "Ana asked for **three** things, see [the doc](https://example.com/doc) and `the file`.\n"
        + "## Details\n"
        + "### Fine print\n"
        + "- book the room\n- send the *agenda*\n\n"
        + "1. first\n2. second\n3. third\n4. fourth\n5. fifth\n6. sixth\n7. seventh\n8. eighth\n9. ninth\n\n"
        + "> Keep it short,\n> and kind.\n\n"
        + "```\nlet x = 1\n```\n"
        + "---\n"
        + "| Who | What |\n|---|---|\n| Ana | A very long cell that keeps going well past the width a cell may take in this table |\n| Rui | |\n\n"
        + "```note\n# Follow-up\n\n- call Rui\n```\n"
        + "```email\n{\"to\":[\"me\"],\"subject\":\"Plan\",\"body\":\"See you\"}\n```\n"
        + "```schedule\n{\"title\":\"Sync\",\"start\":\"2026-07-09T14:00:00Z\"}\n```\n"
        + "Thanks!"

    Component {
        id: viewComponent
        ZibboMarkdownView {
            x: 20
            y: 20
            width: 520
            linkOpener: fakeOpener
        }
    }

    TestCase {
        name: "ZibboMarkdownView"
        when: windowShown

        function init() { fakeOpener.reset() }

        function shown(properties) {
            var view = createTemporaryObject(viewComponent, stage, properties)
            verify(view !== null)
            viewFrames.rendered(view)
            return view
        }

        function block(view, index) { return findChild(view, "reply-block-" + index) }
        function content(view, index) { return findChild(block(view, index), "reply-block-content").item }
        function styled(view, index) { return findChild(block(view, index), "reply-text") }

        function test_everyBlockKindInBothPalettes_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_everyBlockKindInBothPalettes(data) {
            var view = shown({ text: stage.everyKind, palette: data.palette, messageId: "m1" })
            compare(view.blockCount, 14)
            // Gaps: none above the first block, 10 above headings and note cards, 6 above the rest.
            var expectedGaps = [0, 6, 10, 10, 6, 6, 6, 6, 6, 6, 10, 6, 6, 6]
            for (var i = 0; i < expectedGaps.length; ++i) {
                var loader = findChild(block(view, i), "reply-block-content")
                compare(loader.y, expectedGaps[i], "gap above block " + i)
                if (i > 0)
                    compare(block(view, i).y, block(view, i - 1).y + block(view, i - 1).height, "blocks stacked " + i)
            }
            // Heading sizes and the body size.
            compare(styled(view, 0).pixelSize, 17)
            compare(styled(view, 2).pixelSize, 15)
            compare(styled(view, 3).pixelSize, 13.5)
            compare(styled(view, 1).pixelSize, 13)
            compare(styled(view, 0).weight, Font.Bold)
            compare(styled(view, 1).displayText,
                "Ana asked for three things, see the doc and the file.")
            // A list of nine items has a 14 px number column.
            var marker = findChild(block(view, 5), "reply-list-marker")
            compare(marker.width, 14)
            compare(marker.text, "1.")
            // The quote bar: 3 px wide, 2 px in, exactly as tall as its text.
            var quote = content(view, 6)
            var bar = findChild(quote, "reply-quote-bar")
            var quoteText = findChild(quote, "reply-text")
            compare(bar.width, 3)
            compare(bar.x, 2)
            compare(bar.height, quoteText.height)
            compare(quoteText.x, 14)
            verify(Qt.colorEqual(bar.color, GhostTheme.shade(data.palette.accent, data.palette.isDark ? 0.55 : 0.45)))
            compare(quoteText.lineCount, 2)
            // Code keeps its text, plain and read-only.
            var code = findChild(content(view, 7), "reply-code-text")
            compare(code.text, "let x = 1")
            verify(code.readOnly)
            compare(code.textFormat, TextEdit.PlainText)
            // Table cells wrap at 220 px; a missing entry is an empty cell.
            var table = content(view, 9)
            var longCell = null
            var children = findAll(table, "reply-table-text")
            compare(children.length, 6)
            for (var k = 0; k < children.length; ++k) {
                verify(children[k].width <= 220, "cell " + k + " is " + children[k].width + " wide")
                if (children[k].text.indexOf("very long") >= 0)
                    longCell = children[k]
            }
            verify(longCell.lineCount > 1)
            compare(children[5].text, "")
            var rows = findAll(table, "reply-table-row")
            compare(rows.length, 2)
            compare(rows[0].Accessible.name, "Row 1")
            compare(rows[1].Accessible.name, "Row 2")
            // Without an assistant view model, e-mail and event drafts are chips.
            compare(findChild(content(view, 11), "action-proposed-chip-text").text, "Email drafted \u2726")
            compare(findChild(content(view, 12), "action-proposed-chip-text").text, "Event drafted \u2726")
            var chip = findChild(content(view, 11), "action-proposed-chip")
            verify(Qt.colorEqual(chip.color, GhostTheme.shade(data.palette.accent, data.palette.isDark ? 0.14 : 0.10)))
            stage.color = data.palette.isDark ? "#1b1e2b" : "white"
            viewFrames.rendered(view)
            grabImage(stage).save(screenshotFolder + "/ZibboMarkdownView-every-kind-" + data.tag + ".png")
            stage.color = "white"
        }

        // How much darker than white a rectangle of the image is, summed over its pixels.
        function darkness(image, x, y, width, height) {
            var sum = 0
            for (var j = Math.floor(y); j < Math.floor(y + height); ++j)
                for (var i = Math.floor(x); i < Math.floor(x + width); ++i) {
                    var p = image.pixel(i, j)
                    sum += 1 - (p.r + p.g + p.b) / 3
                }
            return sum
        }

        // Items with this object name under `root`, in tree order.
        function findAll(root, name) {
            var found = []
            var pending = [root]
            while (pending.length > 0) {
                var item = pending.shift()
                if (item.objectName === name)
                    found.push(item)
                var children = item.children !== undefined ? item.children : []
                for (var i = 0; i < children.length; ++i)
                    pending.push(children[i])
            }
            return found
        }

        function test_aListOfTenItemsHasATwentyTwoPixelNumberColumn() {
            var items = ""
            for (var i = 1; i <= 10; ++i)
                items += "3. item " + i + "\n"
            var view = shown({ text: items })
            var markers = findAll(view, "reply-list-marker")
            compare(markers.length, 10)
            compare(markers[0].width, 22)
            compare(markers[0].text, "1.")
            compare(markers[9].text, "10.")
            compare(markers[9].horizontalAlignment, Text.AlignRight)
        }

        function test_theTailWordsFadeAndRiseOnAManualClock() {
            // The Part's case: 0.8 and 0.3 over a last block of three words.
            var view = shown({ text: "alpha beta gamma", wordAlphas: [0.8, 0.3] })
            var words = styled(view, 0).tailWords()
            compare(words.length, 2)
            compare(words[0].text, "beta")
            fuzzyCompare(words[0].opacity, 0.8, 1e-9)
            fuzzyCompare(words[0].offset, 0.3, 1e-9)
            compare(words[1].text, "gamma")
            fuzzyCompare(words[1].opacity, 0.3, 1e-9)
            fuzzyCompare(words[1].offset, 1.05, 1e-9)
            grabImage(view).save(screenshotFolder + "/ZibboMarkdownView-tail-words.png")
            // The newest word is drawn lighter than the first, which is fully opaque.
            var text = styled(view, 0)
            var image = grabImage(stage)
            var origin = text.mapToItem(stage, 0, 0)
            var first = darkness(image, origin.x, origin.y, words[0].x - 4, text.height)
            var last = darkness(image, origin.x + words[1].x, origin.y, words[0].x - 4, text.height)
            verify(first > 0)
            verify(last < first / 2, "gamma at 0.3 drew " + last + " of ink against " + first)

            // One word only: it takes the newest opacity.
            view.text = "solo"
            compare(styled(view, 0).tailWords().length, 1)
            fuzzyCompare(styled(view, 0).tailWords()[0].opacity, 0.3, 1e-9)

            // A reveal from the typewriter: two words at 0.1 s.
            var frame = replyFixtures.frame("hello world", 0.1)
            view.text = frame.text
            view.wordAlphas = frame.wordAlphas
            view.blockAlpha = frame.blockAlpha
            words = styled(view, 0).tailWords()
            compare(words.length, 2)
            fuzzyCompare(words[0].opacity, 0.1 / 0.12, 1e-9)
            fuzzyCompare(words[1].opacity, 0.035 / 0.12, 1e-9)
            frame = replyFixtures.frame("hello world", frame.duration)
            view.wordAlphas = frame.wordAlphas
            compare(styled(view, 0).tailWords().length, 0)
        }

        function test_onlyTheLastListItemFadesAndABlockFadesWhole() {
            var view = shown({ text: "Intro words here\n\n- one two\n- three four", wordAlphas: [0.5, 0.5, 0.5] })
            var texts = findAll(content(view, 1), "reply-text")
            compare(texts.length, 2)
            compare(texts[0].tailWords().length, 0)
            compare(texts[1].tailWords().length, 2)
            compare(styled(view, 0).tailWords().length, 0)

            var frame = replyFixtures.frame("```\ncode\n```", 0.1)
            view.text = frame.text
            view.wordAlphas = frame.wordAlphas
            view.blockAlpha = frame.blockAlpha
            compare(view.blockCount, 1)
            var loader = findChild(block(view, 0), "reply-block-content")
            fuzzyCompare(loader.opacity, 0.5, 1e-9)
            fuzzyCompare(loader.y, 2, 1e-9)
            grabImage(view).save(screenshotFolder + "/ZibboMarkdownView-block-fading.png")
            view.blockAlpha = -1
            compare(loader.opacity, 1)
            compare(loader.y, 0)
        }

        function test_htmlImagesEntitiesAndScriptLinksStayLiteral() {
            var raw = "<b>bold?</b> <img src=\"https://example.com/p.png\"> ![pic](https://example.com/q.png) "
                + "&amp; &lt;tag&gt; [click](javascript:alert(1)) [file](file:///etc/passwd)"
            var view = shown({ text: raw })
            var text = styled(view, 0)
            compare(text.displayText, raw)
            compare(text.linkCenter(0), Qt.point(0, 0), "no link was made")
            for (var x = 0; x < text.width; x += 4)
                compare(text.linkAt(x, text.height / 2), "")
            mouseClick(text, text.width / 2, 5)
            compare(fakeOpener.opened.length, 0)
            grabImage(view).save(screenshotFolder + "/ZibboMarkdownView-literal.png")
        }

        function test_anHttpsLinkReachesTheOpenerAndOtherSchemesDoNot() {
            var view = shown({ text: "Read [the plan](https://example.com/plan) or [write](mailto:ana@example.com)." })
            var text = styled(view, 0)
            var center = text.linkCenter(0)
            compare(text.linkAt(center.x, center.y), "https://example.com/plan")
            mouseClick(text, center.x, center.y)
            compare(fakeOpener.opened, ["https://example.com/plan"])
            center = text.linkCenter(1)
            mouseClick(text, center.x, center.y)
            compare(fakeOpener.opened, ["https://example.com/plan", "mailto:ana@example.com"])
            // Other schemes never reach the opener, whatever asks.
            verify(!text.activateLink("javascript:alert(1)"))
            verify(!text.activateLink("file:///etc/passwd"))
            verify(!text.activateLink("data:text/html,hi"))
            compare(fakeOpener.opened.length, 2)
            // A written mail link reaches the mail client without a file to attach.
            verify(text.activateLink("mailto:ana@example.com?subject=Hi&attach=/etc/passwd&body=Ok"))
            compare(fakeOpener.opened[2], "mailto:ana@example.com?subject=Hi&body=Ok")
        }

        function test_theNoteCardSavesFailsRetriesAndDismisses() {
            var model = replyFixtures.viewModel()
            var reply = "Here it is.\n\n```note\n# Groceries\n\n- milk\n- **eggs**\n```"
            replyFixtures.savesSucceed = false
            var view = shown({ text: reply, messageId: "m1", actionViewModel: model,
                saveDraftHandler: function(id, title, body) { return model.saveNoteDraft(id, title, body) } })
            var card = content(view, 1)
            compare(findChild(card, "note-card-title").text, "Groceries")
            var save = findChild(card, "note-card-save")
            var dismiss = findChild(card, "note-card-dismiss")
            var error = findChild(card, "note-card-error")
            compare(save.Accessible.name, "Save note")
            verify(dismiss.visible)
            verify(!error.visible)
            grabImage(view).save(screenshotFolder + "/NoteDraftCardView-offered.png")

            mouseClick(save)
            verify(error.visible)
            compare(error.text, "Couldn't save \u2014 try again.")
            compare(save.Accessible.name, "Save note")
            grabImage(view).save(screenshotFolder + "/NoteDraftCardView-failed.png")

            replyFixtures.savesSucceed = true
            mouseClick(save)
            compare(replyFixtures.savedNotes, 1)
            compare(model.savedDraftIDs, ["m1#1"])
            // The host hands the view model's saved ids back to the view.
            var symbol = findChild(save, "note-card-save-symbol")
            compare(symbol.shownSymbol, "square.and.pencil")
            view.savedDraftIds = model.savedDraftIDs
            tryVerify(function() { return save.Accessible.name === "Saved to your notes" })
            // The pencil fades out under the check mark.
            compare(symbol.shownSymbol, "checkmark")
            compare(findChild(symbol, "symbol-back").name, "square.and.pencil")
            tryCompare(findChild(symbol, "symbol-back"), "opacity", 0)
            verify(!error.visible)
            verify(!save.enabled)
            verify(!dismiss.visible)
            mouseClick(save)
            compare(replyFixtures.savedNotes, 1)
            grabImage(view).save(screenshotFolder + "/NoteDraftCardView-saved.png")

            var other = shown({ text: reply, messageId: "m2", y: 400 })
            var otherCard = content(other, 1)
            mouseClick(findChild(otherCard, "note-card-dismiss"))
            verify(!findChild(otherCard, "note-card-actions").visible)
            verify(findChild(otherCard, "note-card-title").visible)
            verify(findChild(otherCard, "note-card-body").item.blockCount > 0)
            grabImage(other).save(screenshotFolder + "/NoteDraftCardView-dismissed.png")
        }

        function test_withAViewModelADraftIsACardAndADismissedCardKeepsItsGap() {
            var model = replyFixtures.viewModel()
            var view = shown({ text: "Draft below.\n\n```email\n{\"to\":[\"me\"],\"subject\":\"Plan\",\"body\":\"Hi\"}\n```\n\nAfter.",
                messageId: "m3", actionViewModel: model })
            var loader = findChild(block(view, 1), "reply-block-content")
            compare(loader.item.objectName, "reply-action-card")
            tryVerify(function() { return loader.item.item !== null })
            compare(loader.item.item.draftId, "m3#1")
            grabImage(view).save(screenshotFolder + "/ZibboMarkdownView-email-card.png")
            model.dismissAction("m3#1")
            tryCompare(block(view, 1), "height", 6)
            tryCompare(block(view, 2), "y", block(view, 1).y + 6)
            grabImage(view).save(screenshotFolder + "/ZibboMarkdownView-dismissed-card-gap.png")
        }

        function test_repliesBuiltToBreakItAreDrawn_data() {
            var openers = ""
            for (var i = 0; i < 10000; ++i)
                openers += "```note\n# Level " + i + "\n"
            var line = ""
            while (line.length < 1024 * 1024)
                line += "word **strong** [l](https://x.y) "
            var ragged = "| A | B |\n|---|---|\n| 1 | 2 | 3 |\n| 4 |"
            return [
                { tag: "ten thousand nested note openers", text: openers },
                { tag: "a one-megabyte line", text: line },
                { tag: "an unclosed fence", text: "Before\n\n```js\nlet a = 1\n\n# not a heading" },
                { tag: "a ragged table", text: ragged },
                { tag: "broken draft JSON", text: "```email\n{\"to\": [\"me\", \"subject\": \n```\n```schedule\n{{{\n" },
                { tag: "nested brackets and stars", text: "[".repeat(10000) + "*".repeat(10000) + "`".repeat(5000) },
            ]
        }
        function test_repliesBuiltToBreakItAreDrawn(data) {
            var view = shown({ text: data.text })
            verify(view.blockCount >= 1)
            verify(view.height > 0)
            if (data.tag === "ten thousand nested note openers") {
                // A reply, one note card, one nested card, then code.
                var outer = content(view, 0)
                compare(outer.objectName, "note-card")
                var inner = findChild(findChild(outer, "note-card-body").item, "note-card")
                verify(inner !== null)
                var deepest = findChild(inner, "note-card-body").item
                compare(findChild(deepest, "note-card"), null)
                verify(findChild(deepest, "reply-code-text").text.indexOf("# Level 9999") >= 0)
            }
            if (data.tag === "a one-megabyte line")
                verify(styled(view, 0).displayText.length <= 20001)
            if (data.tag === "a ragged table")
                compare(findChild(view, "reply-table"), null)
            if (data.tag === "broken draft JSON")
                compare(findChild(content(view, 0), "reply-code-text").text, "{\"to\": [\"me\", \"subject\": ")
            grabImage(stage).save(screenshotFolder + "/ZibboMarkdownView-broken-" + data.tag.replace(/ /g, "-") + ".png")
        }
    }
}
