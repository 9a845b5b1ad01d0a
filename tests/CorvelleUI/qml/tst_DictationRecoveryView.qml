import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 700
    height: 500

    ActionRecorder { id: recorder }
    Component {
        id: recovery
        DictationRecoveryView { actions: recorder }
    }

    TestCase {
        name: "DictationRecoveryView"
        when: windowShown

        function init() {
            recorder.reset()
            recoveryModels.pasteboardAccepts = true
        }

        function shown(text) {
            var view = createTemporaryObject(recovery, stage, { model: recoveryModels.make(text) })
            view.x = 20
            view.y = 20
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_showsTheTextWithItsTitleAndCopyButton() {
            var view = shown("Send the report to Quorrela by Friday.")
            compare(view.width, 300)
            compare(findChild(view, "recovery-header").text, "Couldn't paste it here.")
            compare(findChild(view, "recovery-text-body").text, "Send the report to Quorrela by Friday.")
            compare(findChild(view, "recovery-copy").Accessible.name, "Copy")
            compare(findChild(view, "recovery-close").Accessible.name, "Dismiss")
            verify(!findChild(view, "recovery-error").visible)
            grabImage(view).save(screenshotFolder + "/DictationRecoveryView.png")
        }

        function test_aSavedTakesTextSaysSoInItsHeader() {
            var view = createTemporaryObject(recovery, stage,
                { model: recoveryModels.make("The words of a saved take.", "Here's your saved take.") })
            viewFrames.rendered(view)
            compare(findChild(view, "recovery-header").text, "Here's your saved take.")
            compare(findChild(view, "recovery-header").Accessible.name, "Here's your saved take.")
            compare(findChild(view, "recovery-text-body").text, "The words of a saved take.")
        }

        // WCAG's contrast of an opaque colour with white.
        function contrastWithWhite(colour) {
            var linear = function(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
            var l = 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b)
            return 1.05 / (l + 0.05)
        }

        // Every case a panel holds text for has a title of its own; a long one wraps beside the
        // cross instead of running under it.
        function test_eachCaseHasItsOwnTitleWrappedClearOfTheCross() {
            var cases = [
                { name: "one-line", header: "Typed on one line — here it is with its line breaks.",
                  text: "git commit -m fix\ngit push origin main" },
                { name: "not-saved", header: "Not saved to your library.",
                  text: "The invoice for Jürgen is attached." },
                { name: "focus-moved", header: "Stopped when the focus moved.", text: "the rest of the take" },
                { name: "screenful", header: "Stopped after a screenful of typing — here's the rest.",
                  text: "the rest of a long take" },
                { name: "refused-cleanup", header: "The clean-up's version — not typed.",
                  text: "I'm sorry, but I cannot assist with that request." },
                { name: "superseded", header: "Not typed — a newer take began.", text: "the older take" },
                { name: "untypable", header: "Couldn't type “✓” here.", text: "All checks passed ✓" },
            ]
            for (var i = 0; i < cases.length; ++i) {
                var view = createTemporaryObject(recovery, stage,
                    { model: recoveryModels.make(cases[i].text, cases[i].header) })
                view.x = 20
                view.y = 20
                view.width = view.implicitWidth
                view.height = view.implicitHeight
                viewFrames.rendered(view)
                var title = findChild(view, "recovery-header")
                var cross = findChild(view, "recovery-close")
                compare(title.text, cases[i].header, cases[i].name)
                compare(title.Accessible.name, cases[i].header, cases[i].name)
                verify(title.x + title.width <= cross.x, cases[i].name + ": the title runs under the cross")
                verify(!title.truncated, cases[i].name)
                compare(findChild(view, "recovery-text-body").text, cases[i].text, cases[i].name)
                grabImage(view).save(screenshotFolder + "/DictationRecoveryView-" + cases[i].name + ".png")
            }
        }

        function test_copyTurnsTheButtonToCopiedOnTheDimmedFill() {
            var view = shown("words")
            var button = findChild(view, "recovery-copy")
            var centre = button.mapToItem(view, button.width / 2, 3)
            var before = grabImage(view).pixel(centre.x, centre.y)
            verify(Checks.near(before, 44, 95, 208, 14), "Copy is on the deep royal")
            verify(contrastWithWhite(before) >= 4.5, "the white label reads on Copy: " + contrastWithWhite(before))
            mouseClick(button, 2, 2)
            compare(recoveryModels.copiedText, "words")
            compare(button.Accessible.name, "Copied")
            viewFrames.rendered(view)
            var after = grabImage(view).pixel(centre.x, centre.y)
            verify(!Checks.near(after, 44, 95, 208, 30), "Copied leaves the royal")
            verify(after.b < 0.8 && after.r < 0.7, "Copied is on dimmed ink")
            verify(contrastWithWhite(after) >= 4.5, "the white label reads on Copied: " + contrastWithWhite(after))
            grabImage(view).save(screenshotFolder + "/DictationRecoveryView-copied.png")
            // Disabled once copied: a second press writes nothing more.
            recoveryModels.copiedText = ""
            mouseClick(button, 2, 2)
            compare(recoveryModels.copiedText, "")
        }

        function test_aFailedCopyShowsTheErrorLineAndKeepsCopy() {
            recoveryModels.pasteboardAccepts = false
            var view = shown("words")
            var button = findChild(view, "recovery-copy")
            mouseClick(button)
            var error = findChild(view, "recovery-error")
            verify(error.visible)
            compare(error.text, "Couldn't copy — try again.")
            compare(button.Accessible.name, "Copy")
            grabImage(view).save(screenshotFolder + "/DictationRecoveryView-failed.png")
        }

        function test_theCrossAsksToClose() {
            var view = shown("words")
            mouseClick(findChild(view, "recovery-close"))
            compare(recoveryModels.closeRequests, 1)
        }

        function test_theTextAreaIsEighteenToOneHundredEightHigh() {
            compare(findChild(shown(""), "recovery-text").height, 18)
            var oneLine = findChild(shown("One line."), "recovery-text")
            verify(oneLine.height >= 18 && oneLine.height <= 24, "one line: " + oneLine.height)
            var longText = ""
            for (var i = 0; i < 1000; ++i)
                longText += "word" + i + " "
            var view = shown(longText)
            var area = findChild(view, "recovery-text")
            compare(area.height, 108)
            verify(area.contentHeight > 1000)
            // It scrolls.
            area.contentY = 500
            compare(area.contentY, 500)
            grabImage(view).save(screenshotFolder + "/DictationRecoveryView-long.png")
        }

        function test_tenThousandCharactersScrollToTheirEndWithoutFreezing() {
            var text = ""
            while (text.length < 10000)
                text += "abcdefghi "
            text = text.substring(0, 9999) + "Z"
            var started = Date.now()
            var view = shown(text)
            var area = findChild(view, "recovery-text")
            compare(area.height, 108)
            compare(findChild(view, "recovery-text-body").length, 10000)
            area.contentY = area.contentHeight - area.height
            viewFrames.rendered(view)
            verify(area.contentY > 1000, "scrolled to " + area.contentY)
            verify(Date.now() - started < 5000, "shown and scrolled in " + (Date.now() - started) + " ms")
            grabImage(view).save(screenshotFolder + "/DictationRecoveryView-10000-end.png")
        }

        function test_pressingIntoTheTextAsksForTheKeyboard() {
            var view = shown("select me by hand")
            var body = findChild(view, "recovery-text-body")
            mousePress(body, 5, 5)
            mouseRelease(body, 5, 5)
            verify(recorder.focusRequests >= 1)
        }

        function test_markupAndControlCharactersAreShownAsTyped() {
            var view = shown("<b>bold</b> & \u0007 tab\there")
            var body = findChild(view, "recovery-text-body")
            compare(body.text, "<b>bold</b> & \u0007 tab\there")
            compare(body.textFormat, TextEdit.PlainText)
        }
    }
}
