import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as Checks

// The personal dictionary page over its real model and a dictionary in memory whose reads and
// writes the test can make fail: what each state shows, what each control does, the failure
// lines, and a dictionary of 10 000 words that scrolls and filters at each keystroke.
Item {
    id: stage
    width: 960
    height: 760

    Component {
        id: pageComponent
        Rectangle {
            id: backdrop
            property alias page: page
            property alias model: page.model
            property hubPalette palette: HubPalettes.day
            width: stage.width
            height: stage.height
            color: palette.pageWash
            DictionaryPage {
                id: page
                anchors.fill: parent
                model: null
                palette: backdrop.palette
                ghostName: "Zib"
                reduceMotion: true
            }
        }
    }

    TestCase {
        name: "DictionaryPage"
        when: windowShown

        function makePage(contents, palette, count) {
            dictionaryFixtures.failReads = false
            dictionaryFixtures.failWrites = false
            var model = dictionaryFixtures.makeModel(contents, count || 0)
            var view = createTemporaryObject(pageComponent, stage, { palette: palette || HubPalettes.day })
            view.model = model
            tryCompare(model, "hasRead", true)
            return view
        }
        function shoot(view, state) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/DictionaryPage-" + state + ".png")
        }
        function child(view, name) {
            var found = findChild(view, name)
            verify(found !== null, "no " + name)
            return found
        }
        // The text of the row's learned badge, made only while it shows, or null.
        function badgeTextOf(row) {
            var look = child(row, "entry-learned-look")
            return look.item ? findChild(look.item, "entry-learned-text") : null
        }
        function rowNamed(view, word) {
            var list = child(view, "dictionary-list")
            for (var i = 0; i < list.count; ++i) {
                var item = list.itemAtIndex(i)
                if (item && item.rightWord === word)
                    return item
            }
            return null
        }
        function buttonIn(row, name) {
            return findChild(row, name)
        }
        function typeInto(field, text) {
            mouseClick(field)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_anEmptyDictionaryShowsTheAddRowTheEmptyLineAndTheFootnote_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_anEmptyDictionaryShowsTheAddRowTheEmptyLineAndTheFootnote(data) {
            var view = makePage("", data.palette)
            compare(child(view, "header-title").text, "Zib's dictionary.")
            compare(child(view, "header-subtitle").text, "Words he always gets right.")
            compare(child(view, "search-placeholder").text, "Search words\u2026")
            compare(child(view, "dictionary-heard-field").placeholder, "Heard as (optional)")
            compare(child(view, "dictionary-heard-field").editor.Accessible.name, "Heard as (optional)")
            compare(child(view, "dictionary-correct-field").editor.Accessible.name, "Correct word")
            compare(child(view, "dictionary-heard-field").width, 220)
            compare(child(view, "dictionary-heard-field").height, 30)
            var empty = child(view, "dictionary-empty")
            verify(empty.visible)
            compare(empty.text, "Nothing yet \u2014 add a word above, or star one he learns.")
            verify(!child(view, "dictionary-divider").visible)
            compare(child(view, "dictionary-footnote").text,
                "Words he always gets right \u2014 learned from your corrections or added by hand. Stays on this computer, never synced.")
            var submit = child(view, "dictionary-submit")
            compare(submit.Accessible.name, "Add word")
            verify(!submit.enabled)
            compare(submit.height, 28)
            compare(child(view, "dictionary-submit-capsule").color.a.toFixed(2), "0.40")
            verify(!child(view, "dictionary-cancel").visible)
            shoot(view, "empty-" + data.tag)
        }

        function test_theFullListShowsEachEntrysWordsStarAndLearnedBadge_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_theFullListShowsEachEntrysWordsStarAndLearnedBadge(data) {
            var view = makePage("sample", data.palette)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            verify(!child(view, "dictionary-empty").visible)
            verify(child(view, "dictionary-divider").visible)
            // Starred first, then the newest.
            compare(list.model.valueAt(0, "rightWord"), "Zibbo")
            compare(list.model.valueAt(1, "rightWord"), "Quorella")
            viewFrames.rendered(view)
            var learned = rowNamed(view, "Quorella")
            compare(learned.Accessible.name, "Quorella")
            compare(child(learned, "entry-heard-as").text, "heard as \u201Cquorrela\u201D")
            verify(child(learned, "entry-learned").visible)
            compare(child(learned, "entry-learned").Accessible.name, "Learned from a correction")
            var badgeText = badgeTextOf(learned)
            verify(badgeText !== null, "Quorella has its badge")
            compare(badgeText.text, "LEARNED")
            compare(child(learned, "entry-learned").width, badgeText.implicitWidth + 14)
            compare(child(learned, "entry-star").Accessible.name, "Star Quorella")
            compare(child(learned, "entry-edit").Accessible.name, "Edit Quorella")
            compare(child(learned, "entry-remove").Accessible.name, "Remove Quorella")
            var plain = rowNamed(view, "Zibbo")
            verify(!child(plain, "entry-heard-as").visible, "a word without a heard form has one line")
            verify(!child(plain, "entry-learned").visible)
            compare(badgeTextOf(plain), null, "a word not learned makes no badge")
            compare(child(plain, "entry-star").Accessible.name, "Unstar Zibbo")
            // Markup stays text.
            var markup = rowNamed(view, "<b>R&D</b>")
            compare(child(markup, "entry-right").textFormat, Text.PlainText)
            shoot(view, "full-" + data.tag)
        }

        function test_starringMovesAnEntryAmongTheStarredAtTheTopAndUnstarringBackByItsDate() {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            compare(list.model.valueAt(3, "rightWord"), "Ana\u00EFs")
            viewFrames.rendered(view)
            mouseClick(child(rowNamed(view, "Ana\u00EFs"), "entry-star"))
            // Among the starred the newer comes first: Zibbo, then Anaïs, then the others.
            tryVerify(function() { return list.model.valueAt(1, "rightWord") === "Ana\u00EFs" })
            compare(list.model.valueAt(0, "rightWord"), "Zibbo")
            compare(list.model.valueAt(2, "rightWord"), "Quorella")
            viewFrames.rendered(view)
            var star = child(rowNamed(view, "Ana\u00EFs"), "entry-star")
            compare(star.Accessible.name, "Unstar Ana\u00EFs")
            compare(star.color.toString(), view.palette.royal.toString(), "a filled star in royal")
            mouseClick(star)
            tryVerify(function() { return list.model.valueAt(3, "rightWord") === "Ana\u00EFs" })
            compare(list.model.valueAt(1, "rightWord"), "Quorella")
            compare(dictionaryFixtures.storedWords().length, 6)
        }

        function test_thePencilEditsAnEntryAndCancelOrRemovingItReturnsToAdding() {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            mouseClick(child(rowNamed(view, "Quorella"), "entry-edit"))
            var heard = child(view, "dictionary-heard-field")
            var correct = child(view, "dictionary-correct-field")
            compare(heard.editor.text, "quorrela")
            compare(correct.editor.text, "Quorella")
            verify(child(view, "dictionary-cancel").visible)
            compare(child(view, "dictionary-cancel").Accessible.name, "Cancel editing")
            compare(child(view, "dictionary-submit").Accessible.name, "Save word")
            shoot(view, "editing")

            mouseClick(child(view, "dictionary-cancel"))
            compare(heard.editor.text, "")
            compare(correct.editor.text, "")
            compare(child(view, "dictionary-submit").Accessible.name, "Add word")

            mouseClick(child(rowNamed(view, "Kubernetes"), "entry-edit"))
            compare(correct.editor.text, "Kubernetes")
            mouseClick(child(rowNamed(view, "Kubernetes"), "entry-remove"))
            compare(correct.editor.text, "")
            verify(!child(view, "dictionary-cancel").visible)
            tryCompare(list, "count", 5)
            compare(dictionaryFixtures.storedWords().indexOf("Kubernetes"), -1)
        }

        // Assistive technology finds each row's three buttons by name and presses them, every
        // row in view and not only one the pointer or the keyboard is on.
        function test_assistiveTechnologyReachesAndPressesEachRowsButtons_data() {
            return [
                { tag: "edit", word: "Quorella", press: "Edit Quorella" },
                { tag: "unstar", word: "Zibbo", press: "Unstar Zibbo" },
                { tag: "star", word: "Ana\u00EFs", press: "Star Ana\u00EFs" },
                { tag: "remove", word: "Kubernetes", press: "Remove Kubernetes" },
            ]
        }
        function test_assistiveTechnologyReachesAndPressesEachRowsButtons(data) {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            for (var i = 0; i < list.count; ++i) {
                var shown = list.itemAtIndex(i)
                verify(shown !== null, "row " + i + " is made")
                var word = shown.rightWord
                compare(dictionaryFixtures.accessibleButtons(shown),
                    [(shown.starred ? "Unstar " : "Star ") + word, "Edit " + word, "Remove " + word], word)
            }
            var row = rowNamed(view, data.word)
            var starredBefore = row.starred
            verify(dictionaryFixtures.pressAccessibly(row, data.press), "no " + data.press)
            if (data.tag === "edit") {
                compare(child(view, "dictionary-correct-field").editor.text, data.word)
                compare(child(view, "dictionary-submit").Accessible.name, "Save word")
            } else if (data.tag === "remove") {
                tryCompare(list, "count", 5)
                compare(dictionaryFixtures.storedWords().indexOf(data.word), -1)
            } else {
                tryVerify(function() {
                    var now = rowNamed(view, data.word)
                    return now !== null && now.starred === !starredBefore
                })
                compare(list.count, 6)
            }
        }

        // The keyboard goes through a row's star, pencil and bin and on to the next row; Space
        // presses the one it is on.
        function test_tabGoesThroughEachRowsButtonsAndSpacePressesThem() {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            var first = list.itemAtIndex(0)
            var second = list.itemAtIndex(1)
            compare(first.rightWord, "Zibbo")
            mouseClick(child(view, "dictionary-correct-field").editor)
            keyClick(Qt.Key_Tab)
            verify(child(first, "entry-star").activeFocus, "from the add row, Tab goes to the first row's star")
            keyClick(Qt.Key_Tab)
            verify(child(first, "entry-edit").activeFocus, "then to its pencil")
            keyClick(Qt.Key_Space)
            compare(child(view, "dictionary-correct-field").editor.text, "Zibbo", "Space edits the word")
            keyClick(Qt.Key_Tab)
            verify(child(first, "entry-remove").activeFocus, "then to its bin")
            keyClick(Qt.Key_Tab)
            verify(child(second, "entry-star").activeFocus, "then to the next row's star")
            keyClick(Qt.Key_Backtab)
            verify(child(first, "entry-remove").activeFocus, "Shift+Tab comes back")
            keyPress(Qt.Key_Space)
            wait(50)
            compare(dictionaryFixtures.storedWords().length, 6, "a button acts when Space comes up")
            keyRelease(Qt.Key_Space)
            tryVerify(function() { return dictionaryFixtures.storedWords().indexOf("Zibbo") < 0 })
            compare(child(view, "dictionary-correct-field").editor.text, "", "removing the word ends its editing")
        }

        // The first frame makes the rows it shows; once it is on screen the rows just past the
        // bottom edge follow, so that Tab from the last row shown goes on to the next one.
        function test_theRowsPastTheEdgeAreMadeOnceTheListIsOnScreenAndTabReachesThem() {
            var view = makePage("generated", HubPalettes.day, 200)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 200)
            viewFrames.rendered(view)
            var bottom = list.contentY + list.height
            var lastShown = -1
            for (var i = 0; i < list.count; ++i) {
                var item = list.itemAtIndex(i)
                if (item && item.y < bottom)
                    lastShown = i
            }
            verify(lastShown > 0, "the list shows rows")
            verify(lastShown + 1 < list.count, "some words lie past the bottom edge")
            tryVerify(function() { return list.itemAtIndex(lastShown + 1) !== null },
                5000, "the row past the bottom edge is made")
            var made = 0
            for (var j = 0; j < list.count; ++j) {
                var row = list.itemAtIndex(j)
                if (row && row.visible) {
                    ++made
                    verify(row.y < bottom + list.cacheBuffer, "a row far past the edge is made: " + row.rightWord)
                }
            }
            verify(made < list.count, "the list makes no row for every word")
            var last = list.itemAtIndex(lastShown)
            var next = list.itemAtIndex(lastShown + 1)
            child(last, "entry-remove").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(child(next, "entry-star").activeFocus, "Tab goes from the last row shown to the next row's star")
        }

        // Only a press and a release on the same button act; the rest of the row does nothing.
        function test_aClickActsOnlyOnTheButtonItStartedAndEndedOn_data() {
            return [
                { tag: "the word", from: "entry-right", to: "entry-right", removed: false, editing: false },
                { tag: "the heard form", from: "entry-heard-as", to: "entry-heard-as", removed: false, editing: false },
                { tag: "pencil to bin", from: "entry-edit", to: "entry-remove", removed: false, editing: false },
                { tag: "bin to pencil", from: "entry-remove", to: "entry-edit", removed: false, editing: false },
                { tag: "the pencil", from: "entry-edit", to: "entry-edit", removed: false, editing: true },
                { tag: "the bin", from: "entry-remove", to: "entry-remove", removed: true, editing: false },
            ]
        }
        function test_aClickActsOnlyOnTheButtonItStartedAndEndedOn(data) {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            var row = rowNamed(view, "Kubernetes")
            var from = child(row, data.from)
            var to = child(row, data.to)
            mousePress(from, from.width / 2, from.height / 2)
            var end = to.mapToItem(from, to.width / 2, to.height / 2)
            mouseMove(from, end.x, end.y)
            mouseRelease(from, end.x, end.y)
            if (data.removed)
                tryCompare(list, "count", 5)
            else
                wait(50)
            compare(list.count, data.removed ? 5 : 6)
            compare(child(view, "dictionary-correct-field").editor.text, data.editing ? "Kubernetes" : "")
            compare(dictionaryFixtures.storedWords().length, data.removed ? 5 : 6)
        }

        function test_aWordTypedAndAddedIsListedAndTheFieldsEmptyWithTheKeyboardKept() {
            var view = makePage("")
            var correct = child(view, "dictionary-correct-field")
            typeInto(child(view, "dictionary-heard-field").editor, "zibb")
            typeInto(correct.editor, "Zib")
            keyClick(Qt.Key_Return)
            wait(50)
            compare(dictionaryFixtures.storedWords().length, 0, "Return does not submit")
            var submit = child(view, "dictionary-submit")
            verify(submit.enabled)
            compare(child(view, "dictionary-submit-capsule").color.a, 1)
            mouseClick(submit)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 1)
            tryCompare(correct.editor, "text", "")
            compare(dictionaryFixtures.storedWords(), ["Zib"])
            verify(correct.editor.activeFocus, "the keyboard stays in the field")
            // The row's delegate is made with a later frame.
            tryVerify(function() { return rowNamed(view, "Zib") !== null })
            compare(child(rowNamed(view, "Zib"), "entry-heard-as").text, "heard as \u201Czibb\u201D")
        }

        function test_aRefusedWordKeepsAddDimmedAndShowsTheRuleLine_data() {
            var tooLong = ""
            for (var i = 0; i < 101; ++i)
                tooLong += "e\u0301"
            var hundred = tooLong.slice(0, 200)
            return [
                { tag: "101 characters", word: tooLong, refused: true },
                { tag: "100 characters", word: hundred, refused: false },
                { tag: "a tab", word: "Quo\trella", refused: true },
                { tag: "a line break", word: "Quo\nrella", refused: true },
                { tag: "a bell", word: "Quo\u0007rella", refused: true },
                { tag: "right-to-left text", word: "\u05E9\u05DC\u05D5\u05DD", refused: false },
                { tag: "markup", word: "<b>&amp;</b>", refused: false },
            ]
        }
        function test_aRefusedWordKeepsAddDimmedAndShowsTheRuleLine(data) {
            var view = makePage("")
            view.model.draftRight = data.word
            var line = child(view, "dictionary-word-rule")
            compare(line.visible, data.refused)
            if (data.refused)
                compare(line.text, "Words are single lines of at most 100 characters.")
            compare(child(view, "dictionary-submit").enabled, !data.refused)
            compare(child(view, "dictionary-correct-field").editor.text, data.word, "shown as typed")
            if (data.tag === "101 characters")
                shoot(view, "refusing")
            mouseClick(child(view, "dictionary-submit"))
            wait(50)
            compare(dictionaryFixtures.storedWords().length, data.refused ? 0 : 1)
        }

        function test_outsideTextInEveryFieldIsShownAsTypedAndNeverBreaksThePage_data() {
            var huge = ""
            for (var i = 0; i < 10000; ++i)
                huge += "x"
            return [
                { tag: "empty", text: "", listed: 6, refused: false },
                { tag: "10 000 characters", text: huge, listed: 0, refused: true },
                { tag: "control characters", text: "a\u0007b\tc", listed: 0, refused: true },
                { tag: "markup", text: "<b>", listed: 1, refused: false },
                { tag: "an ampersand", text: "&", listed: 1, refused: false },
                { tag: "right-to-left text", text: "\u05E9\u05DC", listed: 1, refused: false },
            ]
        }
        function test_outsideTextInEveryFieldIsShownAsTypedAndNeverBreaksThePage(data) {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            view.model.query = data.text
            compare(list.count, data.listed, "the search")
            compare(child(view, "search-field").text, data.text, "the search shows what was typed")
            view.model.query = ""
            view.model.draftWrong = data.text
            compare(child(view, "dictionary-heard-field").editor.text, data.text)
            compare(child(view, "dictionary-word-rule").visible, data.refused)
            view.model.draftRight = "Quorella"
            compare(child(view, "dictionary-submit").enabled, !data.refused)
            mouseClick(child(view, "dictionary-submit"))
            if (!data.refused) {
                tryCompare(list, "count", 7)
                tryCompare(child(view, "dictionary-correct-field").editor, "text", "")
            } else {
                wait(50)
                compare(dictionaryFixtures.storedWords().length, 6, "a refused word is not saved")
            }
            viewFrames.rendered(view)
        }

        function test_aFailedSaveKeepsTheWordInTheFieldsWithItsLine() {
            var view = makePage("")
            dictionaryFixtures.failWrites = true
            typeInto(child(view, "dictionary-correct-field").editor, "Quorella")
            mouseClick(child(view, "dictionary-submit"))
            var line = child(view, "dictionary-save-failure")
            tryCompare(line, "visible", true)
            compare(line.text, "Couldn't save the word \u2014 try again.")
            compare(child(view, "dictionary-correct-field").editor.text, "Quorella")
            shoot(view, "save-failed")
            dictionaryFixtures.failWrites = false
            mouseClick(child(view, "dictionary-submit"))
            tryCompare(line, "visible", false)
            tryCompare(child(view, "dictionary-list"), "count", 1)
        }

        function test_aFailedStarOrRemovalKeepsTheEntryWithTheCardsLine_data() {
            return [
                { tag: "star", button: "entry-star", line: "Couldn't change the star \u2014 try again." },
                { tag: "remove", button: "entry-remove", line: "Couldn't remove the word \u2014 try again." },
            ]
        }
        function test_aFailedStarOrRemovalKeepsTheEntryWithTheCardsLine(data) {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            var line = child(view, "dictionary-change-failure")
            verify(!line.visible)
            compare(line.Accessible.name, "")
            dictionaryFixtures.failWrites = true
            mouseClick(child(rowNamed(view, "Kubernetes"), data.button))
            tryCompare(line, "visible", true)
            compare(line.text, data.line)
            compare(line.Accessible.name, data.line)
            compare(list.count, 6)
            var row = rowNamed(view, "Kubernetes")
            verify(row !== null, "the entry stays listed")
            compare(child(row, "entry-star").Accessible.name, "Star Kubernetes", "its star as stored")
            verify(!child(view, "dictionary-save-failure").visible)
            shoot(view, data.tag + "-failed")
            dictionaryFixtures.failWrites = false
            mouseClick(child(rowNamed(view, "Kubernetes"), data.button))
            tryCompare(line, "visible", false)
        }

        function test_aFailedReadKeepsTheListWithTheCardsLine() {
            var view = makePage("sample")
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            dictionaryFixtures.failReads = true
            view.model.reload()
            var line = child(view, "dictionary-read-failure")
            tryCompare(line, "visible", true)
            compare(line.text, "Couldn't read your dictionary \u2014 try again in a moment.")
            compare(list.count, 6)
            verify(!child(view, "dictionary-empty").visible)
            shoot(view, "read-failed")
            dictionaryFixtures.failReads = false
            view.model.reload()
            tryCompare(line, "visible", false)
        }

        function test_signedInTheFootnoteSaysTheWordsAreSynced() {
            var view = makePage("sample")
            dictionaryFixtures.setSynced(view.model, true)
            compare(child(view, "dictionary-footnote").text,
                "Words he always gets right \u2014 learned from your corrections or added by hand. Synced with your account.")
        }

        function test_theSearchFiltersTenThousandWordsAtEachKeystrokeAndTheListScrolls() {
            var view = makePage("generated", HubPalettes.day, 10000)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 10000)
            list.positionViewAtEnd()
            viewFrames.rendered(view)
            verify(list.contentY > 100000, "the list scrolls through every word")
            var last = rowNamed(view, "term 0")
            verify(last !== null, "the oldest word shows at the end")
            shoot(view, "10000-end")
            list.positionViewAtBeginning()
            var search = child(view, "search-field")
            mouseClick(search)
            keyClick("9")
            compare(list.count, 3439)
            keyClick("9")
            compare(list.count, 280)
            keyClick("9")
            keyClick("9")
            compare(list.count, 1)
            compare(view.model.query, "9999")
            viewFrames.rendered(view)
            verify(rowNamed(view, "term 9999") !== null)
            shoot(view, "10000-search")
            keyClick(Qt.Key_Backspace)
            compare(list.count, 19)
        }

        // A row taken back from the pool for another word shows that word's badge, or none.
        function test_aReusedRowShowsTheLearnedBadgeOfItsNewWordOnly() {
            var view = makePage("sample", HubPalettes.day)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 6)
            viewFrames.rendered(view)
            var cases = [
                { query: "zib", word: "Zibbo", learned: false },
                { query: "quo", word: "Quorella", learned: true },
                { query: "ana", word: "Ana\u00EFs", learned: false },
                { query: "kub", word: "Kubernetes", learned: true },
            ]
            cases.forEach(function(test) {
                view.model.query = test.query
                tryCompare(list, "count", 1)
                list.forceLayout()
                var row = rowNamed(view, test.word)
                var badge = child(row, "entry-learned")
                compare(badge.visible, test.learned, test.word)
                var badgeText = badgeTextOf(row)
                if (test.learned) {
                    verify(badgeText !== null, test.word + " has its badge")
                    compare(badgeText.text, "LEARNED")
                    compare(badge.width, badgeText.implicitWidth + 14, test.word)
                } else {
                    compare(badgeText, null, test.word + " makes no badge")
                }
            })
        }

        // Rows a search lets go of are kept for reuse, hidden: no word outside the search is
        // shown or read out.
        function test_rowsKeptForReuseAreHidden() {
            var view = makePage("generated", HubPalettes.day, 200)
            var list = child(view, "dictionary-list")
            tryCompare(list, "count", 200)
            viewFrames.rendered(view)
            function isRow(item) { return item.rightWord !== undefined }
            mouseClick(child(view, "search-field"))
            keyClick("1")
            keyClick("9")
            keyClick("9")
            compare(list.count, 1)
            // Read at once: the list lets its pool go at a later layout.
            list.forceLayout()
            var kept = Checks.keptRows(list, isRow)
            verify(kept.length > 0, "the search kept let-go rows for reuse")
            kept.forEach(function(row) {
                verify(!row.visible, "a kept row still shows " + row.rightWord)
            })
            // Taken back when the search widens, they show again.
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            tryCompare(list, "count", 200)
            viewFrames.rendered(view)
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                if (row)
                    verify(row.visible, "a reused row stays hidden: " + row.rightWord)
            }
        }
    }
}
