import QtQuick
import QtTest
import CorvelleUI

// The list pattern end to end over 10 000 recordings in SQLite: a filter bar, rows read from
// the store off the UI thread, numbered pages or a list that grows as it scrolls, and the
// empty state of a filter that matches nothing.
Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: pageComponent
        HubListFixturePage {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        name: "HubListFixturePage"
        when: windowShown

        function makePage(numbered, size) {
            stage.width = size ? size.width : 1200
            stage.height = size ? size.height : 820
            var page = createTemporaryObject(pageComponent, stage, { model: hubListFixtures.makePage(numbered) })
            return page
        }

        function firstTitle(page) {
            return page.model.rows.valueAt(0, "title")
        }

        function shoot(page, state) {
            viewFrames.rendered(page)
            grabImage(page).save(screenshotFolder + "/HubListFixturePage-" + state + "-" + stage.width + "x"
                                 + stage.height + ".png")
        }

        function test_numberedPagesWalkTheLibraryFromItsPagerBar() {
            var page = makePage(true)
            shoot(page, "loading")
            tryCompare(page.model.rows, "count", 20, 10000)
            compare(page.model.pageCount, 500)
            compare(firstTitle(page), "Take 1")
            var pager = findChild(page, "pager")
            compare(pager.visible, true)
            compare(pager.Accessible.name, "Page 1 of 500")
            shoot(page, "full")

            mouseClick(findChild(pager, "next-page"))
            tryCompare(page.model, "page", 2)
            tryCompare(page.model.rows, "count", 20)
            tryVerify(function() { return firstTitle(page) === "Take 21" }, 5000)
            mouseClick(findChild(pager, "page-500"))
            tryVerify(function() { return firstTitle(page) === "Take 9981" }, 5000)
            compare(page.model.rows.valueAt(19, "title"), "Take 10000")
            compare(pager.Accessible.name, "Page 500 of 500")
            compare(findChild(pager, "next-page").enabled, false)

            var list = findChild(page, "rows")
            var row = list.itemAtIndex(0)
            compare(row.Accessible.name, "Take 9981")
            compare(row.title, "Take 9981")
        }

        function test_theFilterNarrowsRecountsAndEmptiesTheList() {
            var page = makePage(true)
            tryCompare(page.model.rows, "count", 20, 10000)
            var bar = findChild(page, "filter-bar")
            mouseClick(findChild(bar, "chip-Today"))
            // From midnight to 11:30 on the fixture's day: twelve takes, one page.
            tryCompare(page.model, "totalCount", 12, 5000)
            tryCompare(page.model.rows, "count", 12)
            compare(page.model.pageCount, 1)
            compare(findChild(page, "pager").visible, false)
            tryCompare(findChild(bar, "date-count"), "text", "12 recordings")
            shoot(page, "today")

            mouseClick(findChild(bar, "chip-7 days"))
            tryCompare(page.model, "totalCount", 156, 5000)
            compare(page.model.pageCount, 8)

            // A custom range before the library's first take: nothing, and the way back.
            page.model.writeFilter(HubBarRules.datePicked(1, HubBarRules.datePicked(0, page.model.filter,
                new Date(2020, 0, 1, 9), page.model.now), new Date(2020, 0, 2, 9), page.model.now))
            var empty = findChild(page, "empty-state")
            tryCompare(empty, "visible", true, 5000)
            compare(findChild(empty, "empty-title").text, "Nothing in this range.")
            compare(findChild(page, "rows").visible, false)
            shoot(page, "empty")
            mouseClick(findChild(empty, "show-all"))
            tryCompare(page.model, "totalCount", 10000, 5000)
            compare(empty.visible, false)
            verify(!page.model.filter.isFiltering)
            compare(findChild(bar, "date-count").visible, false)
        }

        function test_aGrowingListFetchesAsItScrolls() {
            var page = makePage(false)
            tryCompare(page.model.rows, "count", 50, 10000)
            compare(findChild(page, "pager").visible, false)
            var list = findChild(page, "rows")
            // Scroll to the end again and again: each time 50 more rows arrive.
            for (var round = 1; round <= 5; ++round) {
                list.positionViewAtEnd()
                tryVerify(function() { return page.model.rows.count >= 50 * (round + 1) }, 5000)
            }
            list.positionViewAtIndex(249, ListView.End)
            viewFrames.rendered(list)
            compare(page.model.rows.valueAt(249, "title"), "Take 250")
            shoot(page, "scrolled")
        }

        function test_theSmallestWindowAndTheNightPalette() {
            var page = makePage(true, { width: 1080, height: 740 })
            tryCompare(page.model.rows, "count", 20, 10000)
            shoot(page, "full")
            page.palette = HubPalettes.night
            shoot(page, "night")
            stage.width = 1200
            stage.height = 820
            page.width = 1200
            page.height = 820
            shoot(page, "night")
        }
    }
}
