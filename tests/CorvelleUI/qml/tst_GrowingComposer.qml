import QtQuick
import QtTest
import CorvelleUI

// The chat's text input on its own: the placeholder and where it sits in each skin, the keys
// that send or break the line, an input method's composing Return, growth up to five lines,
// the disabled state and autofocus; day and night.
Rectangle {
    id: stage
    width: 460
    height: 260
    color: HubPalettes.day.pageWash

    Component {
        id: composerComponent
        GrowingComposer {
            x: 20
            y: 20
            width: 400
            property int submits: 0
            onSubmitted: submits++
        }
    }

    TestCase {
        id: test
        name: "GrowingComposer"
        when: windowShown

        function shown(properties) {
            var settings = { palette: HubPalettes.day, skin: "hubFull", autofocus: true }
            for (var key in properties)
                settings[key] = properties[key]
            stage.color = settings.palette.pageWash
            var composer = createTemporaryObject(composerComponent, stage, settings)
            verify(composer !== null)
            viewFrames.rendered(composer)
            if (settings.autofocus && !settings.disabled)
                tryVerify(function() { return composer.editor.activeFocus }, 2000, "autofocus")
            return composer
        }
        function placeholder(composer) {
            var found = findChild(composer, "composer-placeholder")
            verify(found !== null)
            return found
        }
        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function save(item, name) {
            grabImage(item).save(screenshotFolder + "/GrowingComposer-" + name + ".png")
        }

        function test_thePlaceholderSitsInsetByItsSkinAndGoesWithTheFirstCharacter_data() {
            return [
                { tag: "hub day", skin: "hubFull", palette: HubPalettes.day, inset: 0 },
                { tag: "hub night", skin: "hubFull", palette: HubPalettes.night, inset: 0 },
                { tag: "overlay day", skin: "compactOverlay", palette: HubPalettes.day, inset: 5 },
                { tag: "overlay night", skin: "compactOverlay", palette: HubPalettes.night, inset: 5 },
            ]
        }
        function test_thePlaceholderSitsInsetByItsSkinAndGoesWithTheFirstCharacter(data) {
            var composer = shown({ skin: data.skin, palette: data.palette })
            var hint = placeholder(composer)
            verify(hint.visible)
            compare(hint.text, "Message Zibbo…")
            compare(composer.editor.Accessible.name, "Message Zibbo…")
            compare(hint.x - composer.editor.parent.parent.x, data.inset,
                    "the placeholder's inset from the text's own left edge")
            compare(hint.y, 9)
            save(stage, "empty-" + data.tag.replace(" ", "-"))
            keyClick("a")
            verify(!hint.visible)
            compare(composer.draft, "a")
            save(stage, "typed-" + data.tag.replace(" ", "-"))
            keyClick(Qt.Key_Backspace)
            verify(hint.visible, "the placeholder is back with an empty draft")
        }

        function test_keysSendOrBreakTheLine_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier, sends: true },
                { tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, sends: true },
                { tag: "Ctrl+Return", key: Qt.Key_Return, modifiers: Qt.ControlModifier, sends: true },
                { tag: "Shift+Return", key: Qt.Key_Return, modifiers: Qt.ShiftModifier, sends: false },
            ]
        }
        function test_keysSendOrBreakTheLine(data) {
            var composer = shown({})
            type("hi")
            keyClick(data.key, data.modifiers)
            compare(composer.submits, data.sends ? 1 : 0)
            compare(composer.draft, data.sends ? "hi" : "hi\n", "sending leaves the draft to the pane")
        }

        function test_aReturnWhileAnInputMethodComposesGoesToTheInputMethod() {
            var composer = shown({})
            var hint = placeholder(composer)
            chatModels.inputMethod(composer.editor, "nihao")
            verify(composer.editor.inputMethodComposing)
            verify(!hint.visible, "no placeholder over the text being composed")
            keyClick(Qt.Key_Return)
            compare(composer.submits, 0, "the composing Return is not a send")
            save(stage, "composing")
            chatModels.inputMethod(composer.editor, "", "你好")
            verify(!composer.editor.inputMethodComposing)
            compare(composer.draft.trim(), "你好")
            keyClick(Qt.Key_Return)
            compare(composer.submits, 1)
        }

        function test_theComposerGrowsLineByLineUpToFiveThenScrolls() {
            var composer = shown({})
            type("one")
            var oneLine = composer.height
            compare(oneLine, composer.implicitHeight)
            var heights = [oneLine]
            for (var line = 2; line <= 7; ++line) {
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
                type(String(line))
                viewFrames.rendered(composer)
                heights.push(composer.height)
            }
            for (var i = 1; i < 5; ++i)
                fuzzyCompare(heights[i] - oneLine, i * composer.lineHeight, 2, "line " + (i + 1))
            compare(heights[5], heights[4], "a sixth line scrolls")
            compare(heights[6], heights[4], "a seventh line scrolls")
            save(stage, "five-lines")
        }

        function test_aDisabledComposerTakesNoEditAndNoFocusUntilItIsEnabled() {
            var composer = shown({ disabled: true })
            wait(50)
            verify(!composer.editor.enabled)
            verify(!composer.editor.activeFocus, "autofocus waits while disabled")
            mouseClick(composer.editor)
            type("x")
            compare(composer.draft, "")
            save(stage, "disabled")
            composer.disabled = false
            tryVerify(function() { return composer.editor.activeFocus }, 2000, "the keyboard comes back")
            type("x")
            compare(composer.draft, "x")
        }

        function test_withoutAutofocusTheComposerWaitsForAClick() {
            var composer = shown({ autofocus: false })
            wait(50)
            verify(!composer.editor.activeFocus)
            mouseClick(composer.editor)
            tryVerify(function() { return composer.editor.activeFocus }, 2000)
        }
    }
}
