import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

// The floating notepad's view on both palettes, and the note layout with the call notes' tokens.
Item {
    id: stage
    width: 1000
    height: 820

    ActionRecorder { id: recorder }
    Component {
        id: panelView
        NotepadPanelView { actions: recorder }
    }
    Component {
        id: callView
        CallNotepadView { actions: recorder }
    }
    Component {
        id: standardContent
        NotepadContentView {
            width: 272
            height: 172
            tokens: NotepadTokens.standard
            title: "Call notes"
            closeAccessibilityLabel: "Close call notes"
            footer: Component { Rectangle { objectName: "test-footer"; height: 10; color: "red" } }
        }
    }

    TestCase {
        name: "NotepadViews"
        when: windowShown

        function init() { recorder.reset() }

        // Text keeps its colour in eight bits a channel.
        function sameColor(a, b) {
            return Math.abs(a.r - b.r) < 0.003 && Math.abs(a.g - b.g) < 0.003 && Math.abs(a.b - b.b) < 0.003
                && Math.abs(a.a - b.a) < 0.003
        }

        function shown(title, palette, text) {
            var view = createTemporaryObject(panelView, stage, {
                model: noteModels.make(text === undefined ? "" : text), title: title,
                palette: palette === undefined ? HubPalettes.day : palette, x: 30, y: 30 })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_anEmptyTitleReadsNewNoteUnderTheKicker() {
            var view = shown("")
            compare(view.width, 420)
            compare(view.height, 360)
            compare(findChild(view, "notepad-title").text, "New note")
            compare(findChild(view, "notepad-kicker").text, "NOTEPAD")
            compare(findChild(view, "notepad-close").Accessible.name, "Close notepad")
            compare(findChild(view, "notepad-copy").Accessible.name, "Copy note")
            compare(findChild(view, "notepad-insert").Accessible.name, "Insert at cursor")
            grabImage(view).save(screenshotFolder + "/NotepadPanelView-day.png")
        }

        function test_thePanelTokensLeaveFourteenPixelsBeforeTheFooterAndEighteenAround() {
            var view = shown("Groceries", HubPalettes.day, "milk\neggs")
            var area = findChild(view, "notepad-editor-area")
            var gap = findChild(view, "notepad-footer-gap")
            var footer = findChild(view, "notepad-footer")
            compare(gap.height, 14)
            compare(area.y + area.height, gap.y)
            compare(gap.y + gap.height, footer.y)
            var content = findChild(view, "notepad-content")
            compare(content.x, 18)
            compare(content.width, 420 - 36)
            compare(footer.mapToItem(view, 0, footer.height).y, 360 - 18)
            verify(Qt.colorEqual(area.color, HubPalettes.day.cardFill))
            compare(findChild(view, "notepad-editor").text, "milk\neggs")
        }

        function test_theStandardTokensPutTheFooterRightUnderTheEditor() {
            var content = createTemporaryObject(standardContent, stage, { note: noteModels.make("call"), x: 500, y: 30 })
            viewFrames.rendered(content)
            var area = findChild(content, "notepad-editor-area")
            var gap = findChild(content, "notepad-footer-gap")
            var footer = findChild(content, "notepad-footer")
            verify(!gap.visible)
            compare(gap.height, 0)
            compare(area.y + area.height, footer.y)
            compare(findChild(content, "notepad-kicker").visible, false)
            compare(findChild(content, "notepad-close").width, 20)
            verify(sameColor(findChild(content, "notepad-title").color, GhostTheme.ink))
            grabImage(content).save(screenshotFolder + "/NotepadContentView-standard.png")
        }

        function test_theCallNotesSitOnTheCompanionsCardWithTheStandardTokens() {
            var view = createTemporaryObject(callView, stage, { model: noteModels.make("agenda"), x: 500, y: 300 })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            compare(view.width, 300)
            compare(view.height, 200)
            compare(findChild(view, "notepad-title").text, "Call notes")
            compare(findChild(view, "notepad-close").Accessible.name, "Close call notes")
            compare(findChild(view, "call-notes-content").x, 14)
            verify(!findChild(view, "notepad-footer-gap").visible)
            var close = findChild(view, "notepad-close")
            mouseClick(close, close.width / 2, close.height / 2)
            compare(recorder.triggered, ["onClose"])
            grabImage(view).save(screenshotFolder + "/CallNotepadView.png")
        }

        function test_aLongTitleIsCutToOneLineAndTheCloseCrossStaysAtTheEdge() {
            var view = shown("A title far too long to fit in the heading of a small floating notepad panel")
            var title = findChild(view, "notepad-title")
            var close = findChild(view, "notepad-close")
            verify(title.truncated)
            compare(title.lineCount, 1)
            var closeRight = close.mapToItem(view, close.width, 0).x
            compare(closeRight, 420 - 18)
            verify(title.mapToItem(view, title.width, 0).x <= close.mapToItem(view, 0, 0).x)
        }

        function test_eachButtonCallsOnlyItsActionAndLeavesTheText() {
            var view = shown("Note", HubPalettes.day, "as typed")
            var buttons = [["notepad-close", "onClose"], ["notepad-copy", "onCopy"], ["notepad-insert", "onInsert"]]
            for (var i = 0; i < buttons.length; ++i) {
                recorder.reset()
                var button = findChild(view, buttons[i][0])
                mouseClick(button, button.width / 2, button.height / 2)
                compare(recorder.triggered, [buttons[i][1]])
                compare(recorder.focusRequests, 0)
            }
            compare(noteModels.text, "as typed")
            compare(findChild(view, "notepad-editor").text, "as typed")
        }

        function test_pressingIntoTheEditorAsksForTheKeyboardAndEditsReachTheNoteNotTheHeading() {
            var view = shown("Heading", HubPalettes.day, "start")
            var editor = findChild(view, "notepad-editor")
            mousePress(editor, 10, 5)
            mouseRelease(editor, 10, 5)
            compare(recorder.triggered, ["onEditorPressed"])
            compare(recorder.focusRequests, 1)
            editor.text = "start and more"
            compare(noteModels.text, "start and more")
            compare(findChild(view, "notepad-title").text, "Heading")
        }

        function test_theInsertButtonIsFilledWithTheRoyalGradient() {
            var view = shown("Note")
            var pill = findChild(view, "notepad-insert")
            var image = grabImage(view)
            var top = pill.mapToItem(view, pill.width / 2, 0)
            var first = image.pixel(top.x, Math.ceil(top.y))
            var last = image.pixel(top.x, Math.floor(top.y + pill.height) - 1)
            verify(Checks.near(first, 91, 141, 239, 3), "top " + first)
            verify(Checks.near(last, 44, 95, 208, 3), "bottom " + last)
        }

        function test_theNightPaletteDrawsTheCardAndTextInItsTokens() {
            var view = shown("Night note", HubPalettes.night, "dark text")
            verify(Qt.colorEqual(findChild(view, "notepad-editor-area").color, HubPalettes.night.cardFill))
            verify(sameColor(findChild(view, "notepad-title").color, HubPalettes.night.textPrimary))
            var image = grabImage(view)
            verify(Checks.near(image.pixel(200, 4), 26, 28, 38, 3), "the card is the night fill " + image.pixel(200, 4))
            image.save(screenshotFolder + "/NotepadPanelView-night.png")
        }

        function test_aNoteOfAMegabyteStaysEditable() {
            var big = ""
            var line = "0123456789 abcdefghij klmnopqrst uvwxyz ABCDEFGHIJ KLMNOPQRST UVWXYZ 0123456789\n"
            while (big.length < 1024 * 1024)
                big += line
            var view = shown("Big", HubPalettes.day, big)
            var editor = findChild(view, "notepad-editor")
            compare(editor.length, big.length)
            editor.insert(0, "start: ")
            compare(noteModels.text.length, big.length + 7)
            verify(noteModels.text.startsWith("start: 0123"))
        }
    }
}
