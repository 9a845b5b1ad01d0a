import QtQuick
import QtTest
import CorvelleUI

// The calls page over a calls model of real rows: the header's record and stop control, the
// notices, "No calls yet", the filter bar and its empty state, the cards with their duration
// label, the pager, and a card opening its call's page in place of the list.
Item {
    id: stage
    width: 1200
    height: 820

    property hubPalette palette: HubPalettes.day

    Component {
        id: pageComponent
        CallsPage {
            width: stage.width
            height: stage.height
            palette: stage.palette
            ghostName: "Zib"
            reduceMotion: true
        }
    }
    Rectangle {
        anchors.fill: parent
        color: stage.palette.pageWash
    }

    TestCase {
        name: "CallsPage"
        when: windowShown

        function makePage(count, name) {
            var fixture = callsFixtures.makePage(count)
            var page = createTemporaryObject(pageComponent, stage, { model: fixture, ghostName: name === undefined ? "Zib" : name })
            tryCompare(fixture.viewModel, "loaded", true, 5000)
            return page
        }
        function shoot(page, state) {
            viewFrames.rendered(page)
            grabImage(stage).save(screenshotFolder + "/CallsPage-" + state + ".png")
        }
        function control(page) {
            return findChild(page, "record-control")
        }

        function cleanup() {
            stage.palette = HubPalettes.day
        }

        function test_noCallsShowTheEmptyCardAndTheRecordButtonsToggleRecording() {
            var page = makePage(0)
            compare(findChild(page, "header-title").text, "Calls, recapped.")
            compare(findChild(page, "header-subtitle").text, "Zib records and recaps \u2014 no bot ever joins.")
            var empty = findChild(page, "calls-empty")
            compare(empty.visible, true)
            compare(findChild(empty, "empty-title").text, "No calls yet")
            compare(findChild(empty, "empty-body").text,
                    "Hit Record call when your meeting starts \u2014\nZib captures both sides, then writes the recap.")
            compare(findChild(page, "filter-bar").visible, false)
            compare(findChild(page, "pager").visible, false)
            compare(control(page).Accessible.name, "Record call")
            shoot(page, "empty")

            mouseClick(control(page))
            mouseClick(findChild(empty, "empty-record"))
            compare(page.model.recordToggles, 2)

            // Recording with nothing listed: the stop control and an empty main area.
            page.model.setRecording(3725)
            tryCompare(control(page), "accessibleName", "Stop recording")
            compare(findChild(control(page), "record-label").text, "Stop \u00b7 62:05")
            compare(empty.visible, false)
            mouseClick(control(page))
            compare(page.model.recordToggles, 3)
            shoot(page, "recording")

            // A failure with no calls: the notice and the empty card together.
            page.model.setFailed("Couldn't start recording \u2014 <b>mic</b> busy.")
            var notice = findChild(page, "calls-notice")
            tryCompare(notice, "visible", true)
            compare(findChild(notice, "notice-text").text, "Couldn't start recording \u2014 <b>mic</b> busy.")
            compare(empty.visible, true)
            compare(control(page).accessibleName, "Record call")
            shoot(page, "failed")
        }

        // A page of calls with nothing running makes neither the notice nor the empty cards;
        // the notice made for the first phase that shows one is kept for the next.
        function test_theNoticeAndTheEmptyCardsAreMadeOnlyWhenTheyShow() {
            var page = makePage(3)
            tryCompare(findChild(page, "calls-list"), "count", 3, 5000)
            for (const part of ["notice-text", "empty-title", "empty-record", "show-all"])
                compare(findChild(page, part), null, part)
            compare(findChild(page, "calls-empty").visible, false)
            compare(findChild(page, "calls-filtered-empty").visible, false)

            page.model.setProcessing("Writing the recap\u2026")
            var notice = findChild(page, "calls-notice")
            tryCompare(notice, "visible", true)
            var text = findChild(notice, "notice-text")
            compare(text.text, "Writing the recap\u2026")
            page.model.setIdle()
            tryCompare(notice, "visible", false)
            page.model.setFailed("Couldn't process the call.")
            tryCompare(notice, "visible", true)
            compare(findChild(notice, "notice-text"), text, "the notice is made once")
            compare(text.text, "Couldn't process the call.")
            compare(findChild(notice, "notice-spinner").visible, false)
            compare(findChild(page, "empty-record"), null, "calls listed: no empty card")
        }

        function test_theStopClockCountsMinutesAndSeconds() {
            var page = makePage(0)
            var cases = [[0, "00:00"], [59, "00:59"], [61, "01:01"], [3725, "62:05"]]
            for (var i = 0; i < cases.length; ++i) {
                page.model.setRecording(cases[i][0])
                tryCompare(findChild(control(page), "record-label"), "text", "Stop \u00b7 " + cases[i][1])
            }
        }

        function test_cardsShowTitleDurationPreviewAndARetryMark() {
            var page = makePage(3)
            var list = findChild(page, "calls-list")
            tryCompare(list, "count", 3, 5000)
            var first = list.itemAtIndex(0)
            compare(first.Accessible.name, "Quarterly <b>planning</b> &amp; \u05e9\u05dc\u05d5\u05dd review")
            compare(findChild(first, "card-title").text, first.Accessible.name)
            compare(findChild(first, "card-duration").name, "45s")
            // A recap whose first line is no TL;DR previews the transcript.
            compare(findChild(first, "card-preview").text, "[00:05] Ann: Let's start.")
            compare(findChild(first, "card-failed").visible, false)
            var second = list.itemAtIndex(1)
            compare(findChild(second, "card-failed").visible, true)
            compare(findChild(second, "card-preview").text, "Processing\u2026")
            compare(findChild(second, "card-duration").name, "2 min")
            compare(findChild(page, "filter-bar").visible, true)
            compare(findChild(page, "pager").visible, false)
            shoot(page, "full")

            page.model.setProcessing("Writing the recap\u2026")
            var notice = findChild(page, "calls-notice")
            tryCompare(notice, "visible", true)
            compare(findChild(notice, "notice-spinner").visible, true)
            compare(findChild(notice, "notice-text").text, "Writing the recap\u2026")
            shoot(page, "processing")

            stage.palette = HubPalettes.night
            shoot(page, "night")
        }

        // The row of the call being recorded shows its running time and that it records.
        function test_theCallBeingRecordedShowsItsRunningTimeInItsRow() {
            var page = makePage(3)
            var list = findChild(page, "calls-list")
            tryCompare(list, "count", 3, 5000)
            page.model.setRecordingCall(52, "call-1")
            var live = list.itemAtIndex(1)
            tryCompare(findChild(live, "card-duration"), "name", "Recording 0:52")
            compare(findChild(live, "card-duration").Accessible.name, "Recording 0:52")
            compare(findChild(live, "card-preview").text, "Recording \u2014 the recap comes when the call ends.")
            compare(findChild(live, "card-failed").visible, false)
            // The other rows keep their stored durations.
            compare(findChild(list.itemAtIndex(0), "card-duration").name, "45s")
            shoot(page, "recording-day")
            page.model.setRecordingCall(53, "call-1")
            tryCompare(findChild(live, "card-duration"), "name", "Recording 0:53")
            stage.palette = HubPalettes.night
            shoot(page, "recording-night")
            page.model.setIdle()
            tryCompare(findChild(live, "card-duration"), "name", "2 min")
        }

        function test_aFilterThatMatchesNothingOffersShowAllAndTheCountLabel() {
            var page = makePage(30)
            var bar = findChild(page, "filter-bar")
            tryCompare(page.model.viewModel, "totalCount", 30, 5000)
            compare(findChild(bar, "date-count").visible, false)
            mouseClick(findChild(bar, "chip-Today"))
            tryCompare(page.model.viewModel, "filteredCount", 12, 5000)
            tryCompare(findChild(bar, "date-count"), "text", "12 calls")
            page.model.viewModel.dateFilter = HubBarRules.datePicked(1, HubBarRules.datePicked(0,
                page.model.viewModel.dateFilter, new Date(2020, 0, 1, 9), page.model.viewModel.now()),
                new Date(2020, 0, 2, 9), page.model.viewModel.now())
            var empty = findChild(page, "calls-filtered-empty")
            tryCompare(empty, "visible", true, 5000)
            compare(findChild(empty, "empty-title").text, "Nothing in this range.")
            compare(findChild(bar, "date-count").text, "0 calls")
            tryCompare(findChild(page, "calls-list"), "visible", false)
            shoot(page, "filtered-empty")
            mouseClick(findChild(empty, "show-all"))
            tryCompare(page.model.viewModel, "filteredCount", 30, 5000)
            compare(empty.visible, false)
            verify(!page.model.viewModel.dateFilter.isFiltering)
        }

        function test_thePagerMovesThroughPagesAndBackToTheTop() {
            var page = makePage(45)
            var list = findChild(page, "calls-list")
            tryCompare(list, "count", 20, 5000)
            var pager = findChild(page, "pager")
            compare(pager.visible, true)
            list.positionViewAtEnd()
            mouseClick(findChild(pager, "page-3"))
            tryCompare(page.model.viewModel, "page", 3, 5000)
            tryCompare(list, "count", 5, 5000)
            compare(list.itemAtIndex(0).Accessible.name, "Call 41")
            tryCompare(list, "contentY", list.originY)
            shoot(page, "page-3")
        }

        function test_aCardOpensItsCallAndBackReturnsToTheSameList() {
            var page = makePage(3)
            var list = findChild(page, "calls-list")
            tryCompare(list, "count", 3, 5000)
            mouseClick(list.itemAtIndex(2))
            compare(page.selectedID, "call-2")
            var detail = findChild(page, "call-page")
            tryCompare(detail, "visible", true)
            compare(findChild(page, "calls-list-page").visible, false)
            compare(findChild(detail.item, "call-title").text, "Call 3")
            mouseClick(findChild(detail.item, "back-to-calls"))
            compare(page.selectedID, "")
            compare(findChild(page, "calls-list-page").visible, true)
        }

        function test_aRevealOpensTheCallAtOnceAndAgainLater() {
            var page = makePage(30)
            tryCompare(findChild(page, "calls-list"), "count", 20, 5000)
            page.model.viewModel.reveal("call-24")
            tryCompare(page, "selectedID", "call-24", 5000)
            tryCompare(page.model.viewModel, "page", 2, 5000)
            tryCompare(findChild(page, "call-page"), "visible", true, 5000)
            compare(page.model.viewModel.pendingRevealID, "")
            compare(findChild(findChild(page, "call-page").item, "call-title").text, "Call 25")
            // Back, then the same call revealed again: it opens again.
            mouseClick(findChild(findChild(page, "call-page").item, "back-to-calls"))
            page.model.viewModel.reveal("call-24")
            tryCompare(findChild(page, "call-page"), "visible", true, 5000)
        }

        function test_aRevealOnAnotherPageOfTheSameLengthOpensTheCall() {
            // Page 2 of 40 calls holds 20 rows, as page 1 does: the revealed call is found among
            // them.
            var page = makePage(40)
            var list = findChild(page, "calls-list")
            tryCompare(list, "count", 20, 5000)
            page.model.viewModel.reveal("call-30")
            tryCompare(page, "selectedID", "call-30", 5000)
            tryCompare(page.model.viewModel, "page", 2, 5000)
            tryCompare(findChild(page, "call-page"), "visible", true, 5000)
            compare(findChild(findChild(page, "call-page").item, "call-title").text, "Call 31")
            compare(page.model.viewModel.calls.rowOf("call-30"), 10)
        }
    }
}
