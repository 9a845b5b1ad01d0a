import QtQuick
import QtTest
import CorvelleUI

// The library page over its real model and an in-memory library: sections and rows, the hover
// actions and the inline confirmation, the detail sheet, the empty states, the calls tab, a
// dictation waiting for its text, and texts that must show as typed.
Item {
    id: stage
    width: 1180
    height: 820

    Component {
        id: pageComponent
        LibraryPage {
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
        name: "LibraryPage"
        when: windowShown

        function makePage(shape, palette) {
            wash.color = (palette || HubPalettes.day).pageWash
            var page = createTemporaryObject(pageComponent, stage, {
                model: libraryFixtures.makeLibrary(shape),
                palette: palette || HubPalettes.day,
            })
            tryCompare(page.model, "loading", false, 5000)
            return page
        }

        function shoot(item, state) {
            viewFrames.rendered(item)
            grabImage(stage).save(screenshotFolder + "/LibraryPage-" + state + ".png")
        }

        function rowItem(page, index) {
            var list = findChild(page, "library-list")
            list.positionViewAtIndex(index, ListView.Contain)
            viewFrames.rendered(list)
            return list.itemAtIndex(index)
        }

        function test_aFullLibraryListsDaySectionsRowsAndTheSideCards() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            compare(page.model.filteredCount, 46)
            compare(page.model.pageCount, 3)
            compare(findChild(page, "header-title").text, "Your words.")
            compare(findChild(page, "header-subtitle").text, "Everything Boo wrote for you — searchable, private.")
            compare(findChild(page, "week-summary").text, "16 items this week · stays on this computer")
            compare(findChild(page, "privacy-card-body").text,
                    "Your audio stays on this computer — Boo never uploads your recordings.")
            compare(findChild(page, "tip-card-body").text,
                    "Search matches whole words — try “quarterly” instead of “quart”.")
            compare(findChild(page, "side-column").width, 300)
            compare(findChild(page, "tab-all").Accessible.selected, true)
            compare(findChild(page, "tab-dictations").Accessible.selected, false)
            // The first row of a section carries no rule; the next ones do.
            var first = rowItem(page, 0)
            compare(first.rowId, "rec-0")
            compare(first.firstInSection, true)
            compare(findChild(first, "row-rule").visible, false)
            compare(findChild(first, "row-open").height, 40)
            compare(findChild(first, "section-heading").text, "TODAY")
            compare(findChild(first, "section-heading").Accessible.role, Accessible.Heading)
            compare(findChild(first, "row-open").Accessible.name, "Quarterly plan for the design review")
            compare(findChild(first, "mode-chip").visible, true)
            compare(findChild(first, "app-initial").text, "T")
            compare(findChild(first, "row-time").text, "2:05 PM")
            var second = rowItem(page, 1)
            compare(second.firstInSection, false)
            compare(findChild(second, "row-rule").visible, true)
            compare(findChild(second, "section-heading").visible, false)
            compare(second.height, 43)
            compare(findChild(second, "mode-chip").visible, false)
            // The pager walks the pages; a new page starts at the top.
            var pagerArea = findChild(page, "pager-area")
            compare(pagerArea.visible, true)
            compare(findChild(page, "pager").Accessible.name, "Page 1 of 3")
            shoot(page, "full-day")
            var list = findChild(page, "library-list")
            list.positionViewAtEnd()
            viewFrames.rendered(list)
            verify(!list.atYBeginning)
            mouseClick(findChild(page, "page-3"))
            tryCompare(page.model, "page", 3)
            tryCompare(page.model.rows, "count", 6, 5000)
            // The list's origin moves with the rows it was given; its first row is at the top.
            tryVerify(function() { return list.atYBeginning })
            var top = list.itemAtIndex(0)
            compare(top.rowId, page.model.rows.valueAt(0, "rowId"))
            verify(top.y >= list.contentY && top.y + top.height <= list.contentY + list.height)
            shoot(page, "last-page-day")
        }

        function test_typingSearchesAndARevealThatClearsTheQueryEmptiesTheField() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var field = findChild(page, "search-field")
            mouseClick(field)
            keyClick(Qt.Key_Q)
            keyClick(Qt.Key_U)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_Y)
            tryCompare(page.model, "query", "quarterly")
            tryCompare(page.model, "filteredCount", 9, 5000)
            compare(page.model.rows.valueAt(0, "firstLine"), "Quarterly plan for the design review")
            shoot(page, "search-day")
            page.model.reveal("rec-1")
            tryCompare(page.model.sheet, "hasSelection", true, 5000)
            compare(page.model.query, "")
            tryCompare(field, "text", "")
            keyClick(Qt.Key_Escape)
        }

        function test_aTakeSavedWhileTheListShowsItsTopComesIntoView() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var list = findChild(page, "library-list")
            viewFrames.rendered(list)
            libraryFixtures.saveTake(page.model, "fresh", "Just said this")
            tryCompare(page.model.rows, "count", 20, 5000)
            tryVerify(function() { return page.model.rows.rowOf("fresh") === 0 }, 5000)
            viewFrames.rendered(list)
            var fresh = list.itemAtIndex(0)
            verify(fresh !== null)
            tryVerify(function() { return fresh.y >= list.contentY && fresh.y < list.contentY + 60 }, 5000,
                      "the new first row shows at the list's top")
            // Scrolled down, a new take leaves the rows where they are.
            list.contentY = list.contentY + 200
            list.followsTop = false
            var topBefore = list.contentY
            libraryFixtures.saveTake(page.model, "fresher", "Said again")
            tryVerify(function() { return page.model.rows.rowOf("fresher") === 0 }, 5000)
            viewFrames.rendered(list)
            verify(list.itemAtIndex(0) === null || list.itemAtIndex(0).y < list.contentY)
            shoot(page, "fresh-take-day")
        }

        function test_hoverActionsShowOnlyUnderThePointerAndTheConfirmationMovesFromRowToRow() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var first = rowItem(page, 0)
            var actions = findChild(first, "hover-actions")
            compare(actions.opacity, 0)
            compare(actions.enabled, false)
            // The hidden actions keep their place and take no click: a row never hovered has no
            // buttons there yet, and a click where its copy button shows copies nothing.
            compare(actions.width, 50)
            compare(findChild(first, "copy-row"), null)
            var copiesBefore = libraryFixtures.copies
            mouseClick(actions, 12, actions.height / 2)
            compare(libraryFixtures.copies, copiesBefore)
            mouseMove(first, 100, first.height / 2)
            tryCompare(actions, "opacity", 1)
            compare(actions.enabled, true)
            compare(findChild(first, "copy-row").Accessible.name, "Copy enhanced text")
            compare(findChild(first, "trash-row").Accessible.name, "Delete recording")
            mouseClick(findChild(first, "copy-row"))
            compare(libraryFixtures.copied, "Quarterly plan for the design review\nwith the second line")
            mouseClick(findChild(first, "trash-row"))
            compare(findChild(first, "delete-confirm").visible, true)
            compare(findChild(first, "confirm-delete").Accessible.name, "Confirm delete")
            compare(findChild(first, "keep").Accessible.name, "Keep recording")
            shoot(page, "confirming-day")
            // Moving to the next row keeps the confirmation on the first; its trash takes it.
            var second = rowItem(page, 1)
            mouseMove(second, 100, second.height / 2)
            tryCompare(findChild(second, "hover-actions"), "opacity", 1)
            compare(findChild(first, "delete-confirm").visible, true)
            mouseClick(findChild(second, "trash-row"))
            compare(findChild(first, "delete-confirm").visible, false)
            compare(findChild(second, "delete-confirm").visible, true)
            mouseClick(findChild(second, "keep"))
            compare(findChild(second, "delete-confirm").visible, false)
            // Delete removes the row.
            mouseClick(findChild(second, "trash-row"))
            var doomed = second.rowId
            mouseClick(findChild(second, "confirm-delete"))
            tryCompare(page.model, "filteredCount", 45, 5000)
            compare(page.model.rows.rowOf(doomed), -1)
        }

        function test_aRowOpensTheDetailSheetWhichCopiesDeletesAndCloses() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var first = rowItem(page, 0)
            mouseClick(findChild(first, "row-open"), 300, 20)
            tryCompare(page.model.sheet, "hasSelection", true)
            var sheet = findChild(page, "library-detail-sheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.width, 560)
            compare(sheet.height, 500)
            compare(findChild(sheet.contentItem, "kind-label").text, "DICTATION")
            compare(findChild(sheet.contentItem, "done").Accessible.name, "Close details")
            compare(findChild(sheet.contentItem, "copy-enhanced").Accessible.name, "Copy enhanced text")
            compare(findChild(sheet.contentItem, "copy-raw").Accessible.name, "Copy raw transcript")
            compare(findChild(sheet.contentItem, "copy-raw").enabled, true)
            compare(findChild(sheet.contentItem, "length-chip").label, "0:13")
            shoot(page, "sheet-day")
            mouseClick(findChild(sheet.contentItem, "copy-raw"))
            compare(libraryFixtures.copied, "um Quarterly plan for the design review\nwith the second line")
            mouseClick(findChild(sheet.contentItem, "copy-enhanced"))
            compare(libraryFixtures.copied, "Quarterly plan for the design review\nwith the second line")
            // The two-step delete: Keep goes back, and Escape closes and clears the selection.
            mouseClick(findChild(sheet.contentItem, "delete-pill"))
            compare(findChild(sheet.contentItem, "confirm-question").visible, true)
            shoot(page, "sheet-confirming-day")
            mouseClick(findChild(sheet.contentItem, "keep"))
            compare(findChild(sheet.contentItem, "delete-pill").visible, true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
            compare(page.model.sheet.hasSelection, false)
            // Reopened from outside (reveal), it starts on the delete pill again; Done closes it.
            page.model.reveal("rec-1")
            tryCompare(sheet, "opened", true, 5000)
            compare(findChild(sheet.contentItem, "copy-raw").enabled, false)
            mouseClick(findChild(sheet.contentItem, "done"))
            tryCompare(sheet, "opened", false)
            compare(page.model.sheet.hasSelection, false)
            // Delete in the sheet closes it and the recording leaves the list.
            page.model.open("rec-2")
            tryCompare(sheet, "opened", true)
            mouseClick(findChild(sheet.contentItem, "delete-pill"))
            mouseClick(findChild(sheet.contentItem, "confirm-delete"))
            tryCompare(sheet, "opened", false, 5000)
            tryCompare(page.model, "filteredCount", 45, 5000)
            compare(page.model.rows.rowOf("rec-2"), -1)
        }

        function test_theEmptyFilteredAndCallsStates() {
            var page = makePage("empty")
            var empty = findChild(page, "empty-state")
            tryCompare(empty, "visible", true, 5000)
            compare(findChild(empty, "empty-title").text, "Nothing here yet.")
            compare(findChild(empty, "empty-hint").text, "Hold right Super and speak — your words land here.")
            compare(findChild(page, "pager-area").visible, false)
            compare(findChild(page, "week-summary").text, "0 items this week · stays on this computer")
            shoot(page, "empty-day")

            var full = makePage("full")
            tryCompare(full.model.rows, "count", 20, 5000)
            full.model.query = "zebra"
            tryCompare(full.model, "scopedCount", 0, 5000)
            var noMatch = findChild(full, "empty-state")
            tryCompare(noMatch, "visible", true)
            compare(findChild(noMatch, "empty-title").text, "No matches.")
            compare(findChild(noMatch, "empty-hint").text, "Try fewer words — search matches whole terms.")
            full.model.query = ""
            tryCompare(full.model.rows, "count", 20, 5000)
            full.model.dateFilter = HubBarRules.datePicked(1, HubBarRules.datePicked(0, full.model.dateFilter,
                new Date(2020, 0, 1, 9), full.model.currentDate()), new Date(2020, 0, 2, 9), full.model.currentDate())
            var filtered = findChild(full, "filter-empty-state")
            tryCompare(filtered, "visible", true, 5000)
            compare(findChild(full, "date-count").text, "0 items")
            shoot(full, "filtered-empty-day")
            mouseClick(findChild(filtered, "show-all"))
            tryCompare(full.model.rows, "count", 20, 5000)

            mouseClick(findChild(full, "tab-calls"))
            tryCompare(full.model, "tab", "calls")
            compare(findChild(full, "tab-calls").Accessible.selected, true)
            compare(findChild(full, "calls-placeholder").visible, true)
            compare(findChild(full, "library-list").visible, false)
            compare(findChild(full, "empty-state").visible, false)
            shoot(full, "calls-tab-day")
        }

        function test_aDictationWaitingForItsTextOffersTryAgain() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var index = page.model.rows.rowOf("waiting")
            verify(index >= 0)
            var waiting = rowItem(page, index)
            compare(findChild(waiting, "row-preview").text, "Not transcribed yet")
            var again = findChild(waiting, "try-again")
            compare(again.visible, true)
            compare(again.Accessible.name, "Try again")
            mouseMove(waiting, 100, waiting.height / 2)
            tryCompare(findChild(waiting, "hover-actions"), "opacity", 1)
            compare(findChild(waiting, "copy-row").visible, false)
            compare(findChild(waiting, "trash-row").visible, true)
            var retriesBefore = libraryFixtures.retries
            mouseClick(again)
            compare(libraryFixtures.retries, retriesBefore + 1)
            shoot(page, "waiting-day")
        }

        // The rows below the fold are made a few at a time between frames. A new page that
        // shares no row with the one shown must not leave one of them half made, which Qt's
        // list reports as a cancel out of range and which ends in a crash when that list goes.
        function test_pagingWhileRowsBelowTheFoldAreStillBeingMade() {
            failOnWarning(/DelegateModel::cancel/)
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var list = findChild(page, "library-list")
            verify(list.height < 20 * 40, "the page must not fit every row on screen")
            for (var round = 0; round < 24; ++round) {
                page.model.page = 3
                tryCompare(page.model.rows, "count", 6, 5000)
                page.model.page = 1
                tryCompare(page.model.rows, "count", 20, 5000)
                // Let the list start on the rows below the fold, longer each round.
                wait(round % 8 * 6)
            }
            page.model.page = 3
            tryCompare(page.model.rows, "count", 6, 5000)
            compare(list.count, 6)
            compare(list.itemAtIndex(0).rowId, page.model.rows.valueAt(0, "rowId"))
        }

        function test_anotherPageGivesItsRowsToTheRowsOnShowWithTheirSectionsAndHover() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var list = findChild(page, "library-list")
            var top = rowItem(page, 0)
            mouseMove(top, 100, top.height / 2)
            tryCompare(top, "hovered", true)
            var secondBefore = list.itemAtIndex(1)
            page.model.page = 2
            tryCompare(page.model, "loading", false, 5000)
            tryVerify(function() { return list.itemAtIndex(0).rowId === page.model.rows.valueAt(0, "rowId") })
            compare(page.model.rows.count, 20)
            verify(page.model.rows.valueAt(0, "rowId") !== "rec-0")
            // The rows on show took the new page's recordings in their places.
            compare(list.itemAtIndex(0), top)
            compare(list.itemAtIndex(1), secondBefore)
            compare(findChild(top, "row-open").Accessible.name, page.model.rows.valueAt(0, "firstLine"))
            compare(findChild(top, "row-time").text, page.model.rows.valueAt(0, "timeLabel"))
            // The row under the pointer is the new recording's, hovered with its actions.
            compare(top.hovered, true)
            tryCompare(findChild(top, "hover-actions"), "opacity", 1)
            // Section headers and rules follow the new rows.
            compare(top.firstInSection, true)
            compare(findChild(top, "row-rule").visible, false)
            for (var index = 1; index < 20; ++index) {
                var row = rowItem(page, index)
                compare(row.firstInSection,
                        page.model.rows.valueAt(index, "section") !== page.model.rows.valueAt(index - 1, "section"),
                        "row " + index)
            }
            list.positionViewAtBeginning()
            shoot(page, "page-two-day")
            // The pointer leaves the list, so that the next page made here starts unhovered.
            mouseMove(page, 5, 5)
            tryCompare(top, "hovered", false)
        }

        // Each page's rows are grouped by their own days, also when a page gives the rows on show
        // the recordings of another.
        function test_eachPageHeadsItsRowsByTheirOwnDays() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var expected = { 1: ["TODAY", "YESTERDAY", "EARLIER"], 2: ["EARLIER"], 3: ["EARLIER"] }
            for (var round = 0; round < 2; ++round) {
                for (var number = round === 0 ? 1 : 3; round === 0 ? number <= 3 : number >= 1; number += round === 0 ? 1 : -1) {
                    page.model.page = number
                    tryCompare(page.model, "loading", false, 5000)
                    tryVerify(function() {
                        var shown = page.list.itemAtIndex(0)
                        return shown && shown.rowId === page.model.rows.valueAt(0, "rowId")
                    })
                    // Every row the list made, top to bottom, heads its section or not.
                    page.list.forceLayout()
                    var headings = []
                    for (var index = 0; index < page.model.rows.count; ++index) {
                        var row = page.list.itemAtIndex(index)
                        if (!row)
                            continue
                        compare(row.section, page.model.rows.valueAt(index, "section"), "page " + number + " row " + index)
                        var heading = findChild(row, "section-heading")
                        if (heading.visible)
                            headings.push(heading.text)
                    }
                    compare(headings, expected[number].slice(0, headings.length), "page " + number)
                    compare(headings[0], expected[number][0], "page " + number + " opens with its own day")
                }
            }
            page.list.positionViewAtBeginning()
            shoot(page, "page-one-headings")
        }

        // The search's phrase is marked in the rows that show it, each piece plain text, and the
        // preview takes the row's whole width.
        function test_theSearchedPhraseIsMarkedInTheRowsAndPreviewsUseTheRowsWidth() {
            var page = makePage("full")
            tryCompare(page.model.rows, "count", 20, 5000)
            var plain = rowItem(page, 0)
            compare(findChild(plain, "row-match").visible, false)
            var preview = findChild(plain, "row-preview")
            // The preview runs up to the word count, 8 before it: whatever the badges leave.
            var words = findChild(plain, "row-words")
            var right = preview.mapToItem(plain, preview.width, 0).x
            compare(Math.round(words.mapToItem(plain, 0, 0).x - right), 8)
            compare(preview.truncated, false)
            findChild(page, "search-field").forceActiveFocus()
            for (var c of "Invoice")
                keyClick(c)
            tryCompare(page.model, "query", "Invoice")
            // A search for a phrase typed part way ("Inv") may still land after the query reads
            // "Invoice"; the rows are the whole phrase's once the mark is the phrase's length.
            tryVerify(function() { return page.model.rows.count > 0 && page.model.rows.valueAt(0, "matchStart") >= 0
                                          && page.model.rows.valueAt(0, "matchLength") === 7 }, 5000)
            var row = rowItem(page, 0)
            compare(row.firstLine, "Send the invoice to Dana before Friday")
            compare(findChild(row, "row-preview").text, "Send the ")
            compare(findChild(row, "row-match").text, "invoice")
            compare(findChild(row, "row-match").textFormat, Text.PlainText)
            compare(findChild(row, "row-match").font.weight, Font.DemiBold)
            compare(findChild(row, "row-preview-rest").text, " to Dana before Friday")
            verify(findChild(row, "row-match-mark").visible)
            shoot(page, "search-marked-day")
        }

        function test_hostileTextsShowAsTypedAndTheNightPalette() {
            var page = makePage("hostile", HubPalettes.night)
            tryCompare(page.model.rows, "count", 4, 5000)
            var first = rowItem(page, 0)
            compare(findChild(first, "row-preview").text, "<b>bold</b> &amp; <i>not markup</i>")
            compare(findChild(first, "row-preview").textFormat, Text.PlainText)
            compare(findChild(rowItem(page, 3), "row-preview").elide, Text.ElideRight)
            verify(findChild(rowItem(page, 3), "row-preview").width < 1000)
            shoot(page, "hostile-night")
            page.model.open("hostile-3")
            var sheet = findChild(page, "library-detail-sheet")
            tryCompare(sheet, "opened", true)
            shoot(page, "sheet-long-night")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)

            var full = makePage("full", HubPalettes.night)
            tryCompare(full.model.rows, "count", 20, 5000)
            shoot(full, "full-night")
        }
    }
}
