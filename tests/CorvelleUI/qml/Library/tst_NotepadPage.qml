import QtQuick
import QtTest
import CorvelleUI

// The notes page over its real model and an in-memory notepad: the empty card and "New note",
// the rows and their selection, the rendered body turning into an editor whose keystrokes show
// in the row at once and reach the store, the workspace popover and the folder editor, and
// texts that must show as typed.
Item {
    id: stage
    width: 1180
    height: 820

    Component {
        id: pageComponent
        NotepadPage {
            width: stage.width
            height: stage.height
            ghostName: "Boo"
            reduceMotion: true
            palette: HubPalettes.day
        }
    }

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    TestCase {
        name: "NotepadPage"
        when: windowShown

        function makePage(shape, palette) {
            wash.color = (palette || HubPalettes.day).pageWash
            var page = createTemporaryObject(pageComponent, stage, {
                model: libraryFixtures.makeNotepad(shape),
                palette: palette || HubPalettes.day,
            })
            viewFrames.rendered(page)
            return page
        }

        function shoot(item, state) {
            viewFrames.rendered(item)
            grabImage(stage).save(screenshotFolder + "/NotepadPage-" + state + ".png")
        }

        function rowItem(page, index) {
            var list = findChild(page, "notepad-list")
            list.positionViewAtIndex(index, ListView.Contain)
            viewFrames.rendered(list)
            return list.itemAtIndex(index)
        }

        function test_anEmptyNotepadShowsItsCardAndNewNoteSelectsTheNewNote() {
            var page = makePage("empty")
            compare(findChild(page, "header-title").text, "Your notepad.")
            compare(findChild(page, "header-subtitle").text,
                    "Your words land here when no field is focused — nothing is lost.")
            compare(findChild(page, "empty-notepad").visible, true)
            compare(findChild(page, "notepad-columns").visible, false)
            compare(findChild(page, "filter-bar").visible, false)
            compare(findChild(page, "empty-notepad-hint").text,
                    "Hold right Super and speak anywhere without a text field —\nBoo catches your words here. Or start typing one now.")
            shoot(page, "empty")

            var newButton = findChild(page, "new-note")
            compare(newButton.Accessible.name, "Create a new note")
            mouseClick(newButton)
            tryCompare(page.model.notes, "count", 1, 5000)
            compare(findChild(page, "notepad-columns").visible, true)
            tryCompare(page.model, "pendingRevealID", "", 5000)
            // The page state follows the list once its change signals have returned.
            tryCompare(page, "selectedNoteID", page.model.notes.valueAt(0, "rowId"), 2000)
            // The new note opens in the editor with the caret.
            compare(page.editingBody, true)
            tryCompare(findChild(page, "body-editor"), "activeFocus", true, 2000)
            compare(rowItem(page, 0).Accessible.name, "Untitled note")
            compare(rowItem(page, 0).Accessible.selected, true)
            compare(findChild(page, "empty-note").text, "Empty note — click to write, or hold right Super and speak.")
            compare(findChild(page, "note-title").text, "Untitled note")
            shoot(page, "new-note")

            // The title field draws its focus ring while it has the keyboard, and only then.
            var title = findChild(page, "note-title")
            var ring = findChild(title, "focus-ring")
            compare(ring.shown, false)
            title.forceActiveFocus()
            tryCompare(ring, "shown", true, 2000)
            findChild(page, "body-editor").forceActiveFocus()
            tryCompare(ring, "shown", false, 2000)
        }

        // How an edit ends: Escape, or a press on the page outside the editor.
        function test_aNewNoteTakesTypingAtOnceAndItsEditEndsRendered_data() {
            return [
                { tag: "escape", end: function(page) { keyClick(Qt.Key_Escape) } },
                { tag: "press-outside", end: function(page) { mouseClick(page, page.width - 6, page.height - 6) } },
                { tag: "press-on-the-card", end: function(page) {
                    var hint = findChild(page, "editor-hint")
                    mouseClick(hint, 2, hint.height / 2)
                } },
            ]
        }
        function test_aNewNoteTakesTypingAtOnceAndItsEditEndsRendered(data) {
            var page = makePage("full")
            tryCompare(page.model.notes, "count", 20, 5000)
            mouseClick(findChild(page, "new-note"))
            tryVerify(function() { return page.editingBody }, 5000, "the new note opens in the editor")
            var made = page.selectedNoteID
            verify(made.length > 0)
            var editor = findChild(page, "body-editor")
            tryCompare(editor, "activeFocus", true, 2000)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_8)
            compare(editor.text, "hi 8")
            compare(page.noteValue("body"), "hi 8")
            shoot(page, "new-note-typing-" + data.tag)
            data.end(page)
            compare(page.editingBody, false, "the edit ends at once")
            compare(findChild(page, "rendered-body").visible, true)
            var markdown = findChild(page, "note-markdown")
            compare(markdown.visible, true)
            compare(markdown.text, "hi 8")
            compare(page.selectedNoteID, made)
            viewFrames.rendered(page)
            shoot(page, "new-note-rendered-" + data.tag)
            tryVerify(function() { return libraryFixtures.storedBody(page.model, made) === "hi 8" }, 5000,
                      "the ended edit is written")
        }

        function test_rowsPagerAndTheSelectedNoteInTheEditor() {
            var page = makePage("full")
            tryCompare(page.model.notes, "count", 20, 5000)
            compare(findChild(page, "workspace-title").text, "All notes")
            compare(findChild(page, "workspace-count").text, "25 notes")
            compare(findChild(page, "workspace-button").Accessible.name, "Workspace: All notes")
            compare(findChild(page, "pager").visible, true)
            compare(findChild(page, "filter-bar").visible, true)
            compare(findChild(page, "notepad-left-column").width, 250)
            // Nothing chosen: the first row is highlighted and in the editor.
            compare(rowItem(page, 0).Accessible.selected, true)
            compare(rowItem(page, 1).Accessible.selected, false)
            compare(findChild(page, "note-title").text, "Plan for Monday")
            compare(findChild(page, "editor-hint").text, "Click the note to edit · Markdown")
            // A blank body previews as a dash and shows the empty-note line.
            var blank = rowItem(page, 2)
            compare(findChild(blank, "note-preview").text, "—")
            compare(blank.Accessible.name, "Untitled note")
            mouseClick(blank, blank.width - 10, blank.height - 4)
            compare(page.selectedNoteID, "note-2")
            compare(blank.Accessible.selected, true)
            compare(findChild(page, "note-title").text, "")
            compare(findChild(page, "note-title").placeholderText, "Untitled note")
            compare(findChild(page, "empty-note").visible, true)
            shoot(page, "full")

            mouseClick(rowItem(page, 0))
            compare(findChild(page, "note-markdown").visible, true)
            compare(findChild(page, "rendered-body").visible, true)
            shoot(page, "rendered")
        }

        function test_typingInTheBodyShowsAtOnceAndReachesTheStore() {
            var page = makePage("full")
            tryCompare(page.model.notes, "count", 20, 5000)
            mouseClick(rowItem(page, 1))
            compare(page.selectedNoteID, "note-1")
            mouseClick(findChild(page, "body-button"))
            compare(page.editingBody, true)
            var editor = findChild(page, "body-editor")
            tryCompare(editor, "activeFocus", true, 2000)
            compare(findChild(page, "editor-hint").text, "Editing — click away to render")
            editor.cursorPosition = 0
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_Space)
            compare(page.model.notes.valueAt(1, "preview"), "abc Groceries: milk, eggs, bread")
            compare(findChild(rowItem(page, 1), "note-preview").text, "abc Groceries: milk, eggs, bread")
            shoot(page, "editing")
            // Clicking away renders the body again; selecting another note writes at once.
            mouseClick(findChild(page, "note-title"))
            compare(page.editingBody, false)
            mouseClick(rowItem(page, 3))
            compare(libraryFixtures.storedBody(page.model, "note-1"), "abc Groceries: milk, eggs, bread")
            compare(page.model.notices.saveError, "")
        }

        function test_theTitleFieldWritesAndTheCopyAndDeleteControls() {
            var page = makePage("full")
            tryCompare(page.model.notes, "count", 20, 5000)
            var title = findChild(page, "note-title")
            compare(title.Accessible.name, "Note title")
            mouseClick(title)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Exclam)
            compare(page.model.notes.valueAt(0, "title"), "Plan for Monday!")
            compare(rowItem(page, 0).Accessible.name, "Plan for Monday!")

            var copy = findChild(page, "copy-note")
            compare(copy.Accessible.name, "Copy note")
            mouseClick(copy)
            compare(libraryFixtures.copied, "## Plan for Monday\n\n- **ship** the beta\n- call Dana\n\n> keep it short")

            mouseClick(findChild(page, "delete-note"))
            compare(findChild(page, "confirm-delete").visible, true)
            compare(findChild(page, "confirm-delete").Accessible.name, "Confirm delete")
            compare(findChild(page, "keep-note").Accessible.name, "Keep note")
            shoot(page, "confirm-delete")
            mouseClick(findChild(page, "keep-note"))
            compare(findChild(page, "delete-note").visible, true)
            mouseClick(findChild(page, "delete-note"))
            mouseClick(findChild(page, "confirm-delete"))
            tryCompare(page.model, "totalCount", 24, 5000)
            compare(page.model.notes.valueAt(0, "rowId"), "note-1")
        }

        function test_theWorkspacePopoverAndTheFolderEditor() {
            var page = makePage("full")
            tryCompare(page.model.folders.rows, "count", 2, 5000)
            mouseClick(findChild(page, "workspace-button"))
            var popover = findChild(page, "workspace-popover")
            tryCompare(popover, "opened", true, 2000)
            compare(findChild(popover.contentItem, "workspace-all").Accessible.selected, true)
            shoot(page, "popover")
            mouseClick(findChild(popover.contentItem, "workspace-folder-work"))
            tryCompare(popover, "visible", false, 2000)
            tryCompare(page.model.folders, "selectedID", "folder-work", 2000)
            tryCompare(findChild(page, "workspace-title"), "text", "Work", 2000)
            tryCompare(page.model, "filteredCount", 3, 5000)
            compare(findChild(page, "workspace-count").text, "3 notes")

            // A new folder, named on Return, is selected and empty.
            mouseClick(findChild(page, "workspace-button"))
            tryCompare(popover, "opened", true, 2000)
            mouseClick(findChild(popover.contentItem, "workspace-new"))
            var field = findChild(page, "folder-field")
            tryCompare(field, "activeFocus", true, 2000)
            compare(field.placeholderText, "New folder name")
            keyClick(Qt.Key_Q)
            keyClick(Qt.Key_Return)
            compare(findChild(page, "folder-editor").visible, false)
            tryCompare(page.model.folders.rows, "count", 3, 5000)
            tryCompare(findChild(page, "workspace-title"), "text", "q", 5000)
            tryCompare(findChild(page, "empty-list"), "visible", true, 5000)
            compare(findChild(page, "empty-list").text, "No notes in this folder.")
            compare(findChild(page, "no-note").visible, true)
            shoot(page, "new-folder")

            // A blank name on Return creates nothing; Escape cancels.
            mouseClick(findChild(page, "workspace-button"))
            tryCompare(popover, "opened", true, 2000)
            mouseClick(findChild(popover.contentItem, "workspace-new"))
            tryCompare(findChild(page, "folder-field"), "activeFocus", true, 2000)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            wait(100)
            compare(page.model.folders.rows.count, 3)
        }

        function test_aTenThousandNoteFolderPagesAndScrollsToItsOldestNote() {
            var page = makePage("bigFolder")
            tryCompare(page.model.folders.rows, "count", 1, 5000)
            tryCompare(page.model, "totalCount", 10003, 10000)
            mouseClick(findChild(page, "workspace-button"))
            var popover = findChild(page, "workspace-popover")
            tryCompare(popover, "opened", true, 2000)
            mouseClick(findChild(popover.contentItem, "workspace-folder-archive"))
            tryCompare(popover, "visible", false, 2000)
            tryCompare(page.model, "filteredCount", 10000, 10000)
            compare(findChild(page, "workspace-title").text, "Archive")
            compare(findChild(page, "workspace-count").text, "10000 notes")
            compare(page.model.pageCount, 500)
            var list = findChild(page, "notepad-list")
            tryCompare(list, "count", 20, 5000)
            compare(rowItem(page, 0).Accessible.name, "Archived 0")

            // The list scrolls within its page: the wheel moves it and its last row is reachable.
            var before = list.contentY
            mouseWheel(list, list.width / 2, list.height / 2, 0, -360)
            tryVerify(function() { return list.contentY > before }, 2000, "the wheel scrolls the rows")
            compare(rowItem(page, 19).Accessible.name, "Archived 19")

            // The last page holds the folder's oldest twenty, the unfiled notes never among them.
            var pager = findChild(page, "pager")
            verify(pager.visible)
            mouseClick(findChild(pager, "page-500"))
            tryCompare(page.model, "page", 500, 5000)
            tryVerify(function() { var row = rowItem(page, 0); return row && row.Accessible.name === "Archived 9980" }, 5000)
            compare(list.count, 20)
            compare(rowItem(page, 19).Accessible.name, "Archived 9999")
            verify(!findChild(pager, "next-page").enabled)
            shoot(page, "folder-last-page")

            // And back a page with the arrow.
            mouseClick(findChild(pager, "previous-page"))
            tryCompare(page.model, "page", 499, 5000)
            tryVerify(function() { var row = rowItem(page, 0); return row && row.Accessible.name === "Archived 9960" }, 5000)
        }

        function test_hostileTextsShowAsTypedAndNight() {
            var page = makePage("hostile", HubPalettes.night)
            tryCompare(page.model.notes, "count", 4, 5000)
            compare(rowItem(page, 0).Accessible.name, "<b>bold</b> &amp; title")
            compare(findChild(rowItem(page, 0), "note-preview").text, "<i>not markup</i> &amp;")
            compare(rowItem(page, 1).Accessible.name, "مرحبا بالعالم")
            compare(rowItem(page, 3).Accessible.name.length, 10000)
            shoot(page, "hostile-night")
            mouseClick(rowItem(page, 3))
            compare(page.selectedNoteID, "hostile-3")
            compare(findChild(page, "note-markdown").visible, true)
            shoot(page, "huge-note-night")
        }
    }
}
