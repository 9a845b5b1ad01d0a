import QtQuick
import QtTest
import CorvelleUI

// The date filter bar over a page that keeps the filter and counts every write.
Item {
    id: stage
    width: 900
    height: 360

    // 10 January 2026, 15:30 local time.
    readonly property date fixedNow: new Date(2026, 0, 10, 15, 30, 0)

    Component {
        id: pageComponent
        Rectangle {
            id: page
            property dateFilter filter
            property int writes: 0
            property int clockReads: 0
            property var countLabel: undefined
            property hubPalette hub: HubPalettes.day
            readonly property alias bar: bar
            width: 860
            height: 320
            color: hub.pageWash
            HubDateFilterBar {
                id: bar
                x: 20
                y: 20
                width: 820
                palette: page.hub
                filter: page.filter
                countLabel: page.countLabel
                now: function() {
                    page.clockReads += 1
                    return stage.fixedNow
                }
                onFilterWritten: next => {
                    page.filter = next
                    page.writes += 1
                }
            }
        }
    }

    TestCase {
        name: "HubDateFilterBar"
        when: windowShown

        function chip(page, title) {
            return findChild(page.bar, "chip-" + title)
        }

        function selectedTitles(page) {
            var titles = []
            for (const title of ["All", "Today", "7 days", "30 days", "Custom"]) {
                if (chip(page, title).Accessible.selected)
                    titles.push(title)
            }
            return titles
        }

        function makePage() {
            var page = createTemporaryObject(pageComponent, stage)
            viewFrames.rendered(page)
            return page
        }

        function test_startsOnAllWithNoEditorAndNoCountText() {
            var page = makePage()
            compare(selectedTitles(page), ["All"])
            compare(findChild(page.bar, "date-editor").visible, false)
            compare(findChild(page.bar, "from-date"), null, "no picker is made before a custom range")
            compare(findChild(page.bar, "to-date"), null)
            var count = findChild(page.bar, "date-count")
            compare(count.visible, false)
            verify(count.Accessible.ignored, "no count element for assistive technology")
            for (const title of ["All", "Today", "7 days", "30 days", "Custom"])
                compare(chip(page, title).Accessible.name, title)
            compare(page.clockReads, 0, "drawing never reads the clock")
            grabImage(page).save(screenshotFolder + "/HubDateFilterBar-all.png")
        }

        function test_aPresetChipWritesItsFilterEvenWhenAlreadySelected() {
            var page = makePage()
            mouseClick(chip(page, "Today"))
            compare(page.writes, 1)
            compare(selectedTitles(page), ["Today"])
            mouseClick(chip(page, "Today"))
            compare(page.writes, 2, "an unchanged value is written again")
            compare(selectedTitles(page), ["Today"])
            // The chip's far edge, where its title draws nothing, takes the tap too.
            var week = chip(page, "7 days")
            mouseClick(week, week.width - 2, week.height / 2)
            compare(selectedTitles(page), ["7 days"])
            compare(page.clockReads, 0)
        }

        function test_customStartsAWeekEndingNowAndKeepsAnExistingRange() {
            var page = makePage()
            mouseClick(chip(page, "30 days"))
            mouseClick(chip(page, "Custom"))
            compare(page.writes, 2)
            compare(page.clockReads, 1)
            verify(page.filter.isCustom)
            compare(page.filter.to.getTime(), stage.fixedNow.getTime())
            compare(page.filter.from.getTime(), stage.fixedNow.getTime() - 604800 * 1000)
            compare(selectedTitles(page), ["Custom"])
            var editor = findChild(page.bar, "date-editor")
            compare(editor.visible, true)
            compare(findChild(findChild(page.bar, "from-date"), "day-text").text, "Jan 3, 2026")
            compare(findChild(findChild(page.bar, "to-date"), "day-text").text, "Jan 10, 2026")
            compare(findChild(page.bar, "from-date").Accessible.name, "From date")
            compare(findChild(page.bar, "to-date").Accessible.name, "To date")
            grabImage(page).save(screenshotFolder + "/HubDateFilterBar-custom.png")

            var reads = page.clockReads
            var from = page.filter.from.getTime()
            mouseClick(chip(page, "Custom"))
            compare(page.writes, 2, "a custom range on show writes nothing")
            compare(page.clockReads, reads, "and does not read the clock")
            compare(page.filter.from.getTime(), from)
        }

        function test_aRangeSetByThePageShowsInTheEditor() {
            var page = makePage()
            page.filter = HubBarRules.datePicked(1, HubBarRules.datePicked(0, HubBarRules.cleared(),
                new Date(2025, 11, 24, 9, 0), function() { return stage.fixedNow }),
                new Date(2025, 11, 31, 18, 0), function() { return stage.fixedNow })
            viewFrames.rendered(page)
            compare(selectedTitles(page), ["Custom"])
            compare(findChild(page.bar, "date-editor").visible, true)
            compare(findChild(findChild(page.bar, "from-date"), "day-text").text, "Dec 24, 2025")
            compare(findChild(findChild(page.bar, "to-date"), "day-text").text, "Dec 31, 2025")
        }

        function test_pickingADayWritesARangeAsPickedAndTheClearButtonEndsIt() {
            var page = makePage()
            mouseClick(chip(page, "Custom"))
            var to = page.filter.to.getTime()
            var field = findChild(page.bar, "from-date")
            mouseClick(field)
            var popup = findChild(field, "day-popup")
            tryCompare(popup, "opened", true)
            grabImage(page).save(screenshotFolder + "/HubDateFilterBar-picker.png")
            // 20 January, after the to date: stored as picked.
            var grid = findChild(field, "day-grid")
            var cell = null
            for (var i = 0; i < grid.children.length; ++i) {
                if (grid.children[i].Accessible.name === "20 January 2026")
                    cell = grid.children[i]
            }
            verify(cell !== null, "the grid has the day")
            mouseClick(cell)
            compare(page.writes, 2)
            verify(page.filter.isCustom)
            compare(page.filter.from.getDate(), 20)
            compare(page.filter.from.getMonth(), 0)
            compare(page.filter.to.getTime(), to, "the to date is kept")
            compare(selectedTitles(page), ["Custom"])
            tryCompare(popup, "opened", false)

            var clear = findChild(page.bar, "clear-date-filter")
            compare(clear.Accessible.name, "Clear date filter")
            mouseClick(clear)
            compare(selectedTitles(page), ["All"])
            compare(findChild(page.bar, "date-editor").visible, false)
            verify(!page.filter.isFiltering)
            // A custom range again shows the editor made the first time, its fields kept.
            mouseClick(chip(page, "Custom"))
            compare(findChild(page.bar, "date-editor").visible, true)
            compare(findChild(page.bar, "from-date"), field)
            compare(field.visible, true)
        }

        function test_showsThePagesCountTextAsGivenInBothPalettes() {
            var page = makePage()
            page.countLabel = "<b>12</b> & more"
            mouseClick(chip(page, "Today"))
            var count = findChild(page.bar, "date-count")
            compare(count.visible, true)
            compare(count.text, "<b>12</b> & more")
            compare(count.textFormat, Text.PlainText)
            compare(count.Accessible.name, "<b>12</b> & more")
            verify(!count.Accessible.ignored)
            // At the trailing end.
            verify(count.mapToItem(page.bar, 0, 0).x + count.width >= page.bar.width - 1)
            // Right-to-left text and a control character are shown as given, not interpreted.
            page.countLabel = "שלום 3 &amp;"
            compare(count.text, "שלום 3 &amp;")
            compare(count.Accessible.name, "שלום 3 &amp;")
            grabImage(page).save(screenshotFolder + "/HubDateFilterBar-rtl.png")
            page.countLabel = "<b>12</b> & more"
            page.hub = HubPalettes.night
            viewFrames.rendered(page)
            grabImage(page).save(screenshotFolder + "/HubDateFilterBar-night.png")
        }
    }
}
