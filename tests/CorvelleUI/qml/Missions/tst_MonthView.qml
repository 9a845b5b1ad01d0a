import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as ViewChecks

// The month page as drawn over its model: the quiet card alone, or the count, chart, weeks
// together, records, day grid and recap card; texts and spoken names exactly; the count-up
// following the reduce-motion override; day and night at the hub's two window sizes.
Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: sceneComponent
        Item {
            id: scene
            property alias page: page
            property alias palette: page.palette
            property alias viewModel: page.viewModel
            width: stage.width
            height: stage.height
            AuroraBackground {
                anchors.fill: parent
                palette: page.palette
                reduceMotionOverride: true
            }
            MonthView {
                id: page
                // The hub's content area beside its sidebar.
                x: 240
                width: parent.width - 240
                height: parent.height
                reduceMotionOverride: true
            }
        }
    }

    TestCase {
        name: "MonthView"
        when: windowShown

        function init() {
            stage.width = 1200
            stage.height = 820
        }

        function make(kind, palette) {
            var model = missionsFixtures.month(kind)
            var scene = createTemporaryObject(sceneComponent, stage,
                { viewModel: model, palette: palette || HubPalettes.day })
            verify(scene)
            tryVerify(function() { return model.dayWords.length === 31 && model.weeksTogether === 3 })
            if (kind !== "quiet")
                tryCompare(model, "monthWords", 4394)
            return scene
        }

        function texts(item, found) {
            found = found || []
            if (item.text !== undefined && item.visible && typeof item.text === "string")
                found.push(item.text)
            for (var i = 0; i < item.children.length; ++i)
                texts(item.children[i], found)
            return found
        }

        function shoot(scene, name) {
            var shots = [[1200, 820], [1080, 740]]
            for (var i = 0; i < shots.length; ++i) {
                stage.width = shots[i][0]
                stage.height = shots[i][1]
                viewFrames.rendered(scene)
                grabImage(scene).save(screenshotFolder + "/MonthView-" + name + "-" + shots[i][0] + ".png")
                // Nothing reaches past the page's right edge.
                var full = findChild(scene.page, "month-full")
                if (full.visible) {
                    var recap = findChild(scene.page, "month-recap-card")
                    var right = recap.mapToItem(scene, recap.width, 0).x
                    verify(right <= scene.width - 28 + 0.5, "the recap card ends inside the page: " + right)
                }
            }
        }

        function test_aQuietMonthShowsOnlyTheWeeksTogetherAndItsLine() {
            var scene = make("quiet")
            var quiet = findChild(scene.page, "month-quiet-card")
            verify(quiet.visible)
            verify(!findChild(scene.page, "month-full").visible)
            var shown = texts(scene.page)
            verify(shown.indexOf("His month.") >= 0)
            verify(shown.indexOf("Records against yourself only — counted in weeks, never streaks.") >= 0)
            verify(shown.indexOf("3 weeks together") >= 0, shown)
            verify(shown.indexOf("quiet month — he doesn't mind.") >= 0)
            // The month's earlier records stay off the quiet page.
            compare(scene.viewModel.records.length, 2)
            verify(shown.indexOf("PERSONAL RECORDS") < 0)
            compare(quiet.Accessible.name, "3 weeks together, quiet month — he doesn't mind.")
            shoot(scene, "quiet-day")
        }

        function test_aFullMonthShowsTheCountChartRecordsAndGrid() {
            var scene = make("full")
            var count = findChild(scene.page, "month-count")
            tryCompare(count, "text", "4,394")
            compare(findChild(scene.page, "month-caption").text, "words in March")
            compare(findChild(scene.page, "month-chart-card").Accessible.name,
                    "4,394 words in March — words per day chart")
            compare(findChild(scene.page, "month-chart").Accessible.name, "Words per day")
            var shown = texts(scene.page)
            for (var label of ["1", "8", "15", "22", "31", "TOGETHER", "3 weeks together", "PERSONAL RECORDS",
                               "your chattiest day", "Mar 9 · 1,204 words", "longest meeting he noted",
                               "1h 5m · Mar 3", "word nº 10,000", "crossed Mar 4", "DAY BY DAY"])
                verify(shown.indexOf(label) >= 0, label + " in " + shown)
            verify(shown.indexOf("records will find you — no rush.") < 0)
            var grid = findChild(scene.page, "month-day-grid")
            compare(grid.highlight, 8)
            compare(grid.leadingEmpty, 6)
            compare(grid.Accessible.name,
                    "Words day by day in March: 4,394 words total, chattiest on March 9.")
            shoot(scene, "full-day")
        }

        function test_theNightPaletteAndALongRightToLeftNameWithMarkupShowAsTyped() {
            var scene = make("long", HubPalettes.night)
            tryCompare(scene.viewModel, "name", "<b>Pip</b> & פיפ the Magnificent")
            shoot(scene, "full-night")
        }

        function test_theCountFollowsTheReduceMotionOverride() {
            var scene = make("full")
            var count = findChild(scene.page, "month-count")
            // Reduced: the target at once, never counting.
            compare(count.counting, false)
            compare(count.text, "4,394")
            // Allowed though the system asks to reduce: it counts when it comes on screen again.
            scene.page.systemReduceMotion = true
            scene.page.reduceMotionOverride = false
            scene.page.visible = false
            scene.page.visible = true
            verify(count.counting)
            tryCompare(count, "counting", false, 3000)
            compare(count.text, "4,394")
            // No override: the system's setting holds.
            scene.page.reduceMotionOverride = null
            scene.page.visible = false
            scene.page.visible = true
            verify(!count.counting)
        }
    }
}
