import QtQuick
import QtTest
import CorvelleUI

// The pager bar and the filter's empty state over a page that keeps the page and counts writes.
Item {
    id: stage
    width: 700
    height: 300

    Component {
        id: pageComponent
        Rectangle {
            id: pageHost
            property int page: 1
            property int pageCount: 10
            property int writes: 0
            property hubPalette hub: HubPalettes.day
            readonly property alias bar: bar
            width: 660
            height: 80
            color: hub.pageWash
            HubPagerBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                palette: pageHost.hub
                page: pageHost.page
                pageCount: pageHost.pageCount
                onPageWritten: next => {
                    pageHost.page = next
                    pageHost.writes += 1
                }
            }
        }
    }

    Component {
        id: emptyComponent
        Rectangle {
            id: host
            property int clears: 0
            width: 500
            height: 240
            color: HubPalettes.day.pageWash
            HubFilterEmptyState {
                anchors.fill: parent
                palette: HubPalettes.day
                onClear: function() { host.clears += 1 }
            }
        }
    }

    TestCase {
        name: "HubPagerBar"
        when: windowShown

        function makePage(current, count) {
            var page = createTemporaryObject(pageComponent, stage, { page: current, pageCount: count })
            viewFrames.rendered(page)
            return page
        }

        // "1 2 … 10", read from the cells on show.
        function stripOf(page) {
            var strip = findChild(page.bar, "pager-strip")
            var parts = []
            for (var i = 0; i < strip.children.length; ++i) {
                var cell = strip.children[i]
                if (cell.modelData === undefined)
                    continue
                parts.push(cell.modelData.isEllipsis ? "…" : String(cell.modelData.number))
            }
            return parts.join(" ")
        }

        function currentCells(page) {
            var strip = findChild(page.bar, "pager-strip")
            var current = []
            for (var i = 0; i < strip.children.length; ++i) {
                var cell = strip.children[i]
                if (cell.modelData !== undefined && !cell.modelData.isEllipsis
                        && findChild(cell, "page-" + cell.modelData.number).Accessible.selected)
                    current.push(cell.modelData.number)
            }
            return current
        }

        function test_drawsNothingBelowTwoPages() {
            for (const count of [0, 1]) {
                var page = makePage(1, count)
                compare(page.bar.visible, false, count + " pages")
                compare(page.bar.implicitHeight, 0)
            }
            var two = makePage(1, 2)
            compare(two.bar.visible, true)
            compare(stripOf(two), "1 2")
            verify(findChild(two.bar, "previous-page") !== null)
            verify(findChild(two.bar, "next-page") !== null)
        }

        function test_theStripShowsEveryPageUpToSevenAndGapsBeyond_data() {
            return [
                { tag: "5 of 7", page: 5, count: 7, strip: "1 2 3 4 5 6 7" },
                { tag: "1 of 8", page: 1, count: 8, strip: "1 2 … 8" },
                { tag: "3 of 10", page: 3, count: 10, strip: "1 2 3 4 … 10" },
                { tag: "4 of 10", page: 4, count: 10, strip: "1 … 3 4 5 … 10" },
                { tag: "10 of 10", page: 10, count: 10, strip: "1 … 9 10" },
            ]
        }
        function test_theStripShowsEveryPageUpToSevenAndGapsBeyond(data) {
            var page = makePage(data.page, data.count)
            compare(stripOf(page), data.strip)
            compare(currentCells(page), [data.page])
        }

        function test_arrowsAreDisabledAtTheEndsAndACellMovesToItsPage() {
            var page = makePage(1, 10)
            var previous = findChild(page.bar, "previous-page")
            var next = findChild(page.bar, "next-page")
            compare(previous.enabled, false)
            compare(previous.Accessible.name, "Previous page")
            compare(next.Accessible.name, "Next page")
            mouseClick(previous)
            compare(page.writes, 0)
            grabImage(page).save(screenshotFolder + "/HubPagerBar-first.png")
            // The arrow's whole square takes the click.
            mouseClick(next, 1, 1)
            compare(page.page, 2)
            mouseClick(findChild(page.bar, "page-10"))
            compare(page.page, 10)
            compare(next.enabled, false)
            mouseClick(next)
            compare(page.writes, 2)
            // The current page's cell writes nothing.
            mouseClick(findChild(page.bar, "page-10"))
            compare(page.writes, 2)
            page.hub = HubPalettes.night
            viewFrames.rendered(page)
            grabImage(page).save(screenshotFolder + "/HubPagerBar-night.png")
        }

        function test_aBoundPageOfZeroMarksNoCellAndNextMovesToPageOne() {
            var page = makePage(0, 3)
            compare(currentCells(page), [])
            compare(findChild(page.bar, "previous-page").enabled, false)
            mouseClick(findChild(page.bar, "next-page"))
            compare(page.page, 1)
            compare(page.writes, 1)
        }

        function test_readsAsOneContainerWithNamedCellsAndSkipsTheGaps() {
            var page = makePage(4, 12)
            compare(page.bar.Accessible.name, "Page 4 of 12")
            compare(findChild(page.bar, "page-4").Accessible.name, "Page 4")
            compare(findChild(page.bar, "page-12").Accessible.name, "Page 12")
            verify(findChild(page.bar, "page-4").Accessible.selected)
            verify(!findChild(page.bar, "page-3").Accessible.selected)
            var strip = findChild(page.bar, "pager-strip")
            var gaps = 0
            for (var i = 0; i < strip.children.length; ++i) {
                var cell = strip.children[i]
                if (cell.modelData !== undefined && cell.modelData.isEllipsis) {
                    gaps += 1
                    compare(cell.children[0].text, "\u2026")
                    verify(cell.children[0].Accessible.ignored)
                    compare(cell.children[1].visible, false, "a gap is not tappable")
                }
            }
            compare(gaps, 2)
            grabImage(page).save(screenshotFolder + "/HubPagerBar-gaps.png")
        }

        function test_theEmptyStateOffersShowAllReadAsClearDateFilter() {
            var host = createTemporaryObject(emptyComponent, stage)
            viewFrames.rendered(host)
            compare(findChild(host, "empty-title").text, "Nothing in this range.")
            var button = findChild(host, "show-all")
            compare(button.text, "Show all")
            compare(button.Accessible.name, "Clear date filter")
            mouseClick(button)
            compare(host.clears, 1)
            grabImage(host).save(screenshotFolder + "/HubFilterEmptyState.png")
        }
    }
}
