import QtQuick
import QtTest
import CorvelleUI

// The Reports tab on its own model over the fixture's backend: the loading, failed, empty and
// list states, the generate button's selected trait, the card's kit rows, periods, "Generating…"
// and its error, the lazy list's rows with their fallbacks and audiences, and the detail sheet
// with its chips and Markdown body, dismissed by Close or Escape. Every state by day and night.
Item {
    id: stage
    width: 900
    height: 760

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: reportsComponent
        ChannelReportsView {
            anchors.fill: parent
            anchors.margins: 24
        }
    }

    TestCase {
        name: "ChannelReportsView"
        when: windowShown

        function make(shape, palette, holdFirstLoad) {
            var reports = taskFixtures.makeReports(shape)
            if (holdFirstLoad)
                taskFixtures.holdReports("reports", true)
            wash.color = (palette || HubPalettes.day).pageWash
            var view = createTemporaryObject(reportsComponent, stage, { reports: reports, palette: palette || HubPalettes.day })
            verify(view)
            return view
        }

        function loaded(view) {
            tryCompare(view.reports, "phase", 2)
            waitForRendering(view)
            return view
        }

        function shoot(name) {
            waitForRendering(stage, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelReportsView-" + name + ".png")
        }

        function clickCentre(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function palettes() {
            return [{ tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night }]
        }

        function row(view, reportID) {
            var list = findChild(view, "channel-reports-list")
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i]
                if (child.objectName === "channel-reports-row-" + reportID)
                    return child
            }
            return null
        }

        function test_beforeTheFirstAnswerOnlyTheIndicatorShows_data() { return palettes() }
        function test_beforeTheFirstAnswerOnlyTheIndicatorShows(data) {
            var view = make("list", data.palette, true)
            tryCompare(view.reports, "phase", 1)
            verify(findChild(view, "channel-reports-loading").visible)
            verify(!findChild(view, "channel-reports-generate").visible, "no header while loading")
            verify(!findChild(view, "channel-reports-failed").visible)
            shoot("loading-" + data.tag)
            taskFixtures.holdReports("reports", false)
            loaded(view)
            verify(!findChild(view, "channel-reports-loading").visible)
            verify(findChild(view, "channel-reports-list").visible)
        }

        function test_aFailedFetchOffersRetryWhichLoadsOnceMended_data() { return palettes() }
        function test_aFailedFetchOffersRetryWhichLoadsOnceMended(data) {
            var view = make("failing", data.palette)
            tryCompare(view.reports, "phase", 3)
            var failed = findChild(view, "channel-reports-failed")
            verify(failed.visible)
            var texts = []
            for (var i = 0; i < failed.children.length; ++i)
                if (failed.children[i].text !== undefined && failed.children[i].text.length > 0)
                    texts.push(failed.children[i].text)
            compare(texts, ["Couldn't load reports."])
            var retry = findChild(view, "channel-reports-retry")
            compare(retry.Accessible.name, "Retry loading reports")
            shoot("failed-" + data.tag)
            // Retry fetches every time it is pressed.
            clickCentre(retry)
            tryCompare(view.reports, "phase", 3)
            taskFixtures.mendReports()
            clickCentre(retry)
            loaded(view)
            verify(findChild(view, "channel-reports-empty").visible)
        }

        function test_withNoReportsTheHeaderStaysAboveTheSentenceAndTheCardOpensAboveIt_data() { return palettes() }
        function test_withNoReportsTheHeaderStaysAboveTheSentenceAndTheCardOpensAboveIt(data) {
            var view = loaded(make("empty", data.palette))
            var empty = findChild(view, "channel-reports-empty")
            verify(empty.visible)
            compare(empty.text, "No reports yet \u2014 generate one or set a schedule.")
            compare(empty.Accessible.name, empty.text)
            verify(!findChild(view, "channel-reports-list").visible)
            var generate = findChild(view, "channel-reports-generate")
            verify(generate.visible)
            compare(generate.Accessible.name, "Generate report")
            verify(!generate.Accessible.selected)
            shoot("empty-" + data.tag)
            clickCentre(generate)
            var card = findChild(view, "channel-reports-generate-card")
            verify(card.visible)
            waitForRendering(view)
            verify(generate.Accessible.selected)
            tryVerify(function() { return card.mapToItem(view, 0, card.height).y <= empty.mapToItem(view, 0, 0).y },
                      1000, "the card sits above the sentence")
            // The only enabled kit is preselected; the disabled one is not offered.
            var kit = findChild(view, "channel-reports-kit-k-sync")
            verify(kit.Accessible.selected)
            compare(kit.Accessible.name, "Weekly sync, Everyone in channel")
            compare(findChild(view, "channel-reports-kit-k-off"), null)
            verify(findChild(view, "channel-reports-period-thisWeek").Accessible.selected)
            shoot("card-open-" + data.tag)
            clickCentre(generate)
            verify(!card.visible)
            verify(!generate.Accessible.selected)
        }

        function test_eachRowShowsItsTextsWithTheirFallbacksAndOpensTheSheet_data() { return palettes() }
        function test_eachRowShowsItsTextsWithTheirFallbacksAndOpensTheSheet(data) {
            var view = loaded(make("list", data.palette))
            var list = findChild(view, "channel-reports-list")
            verify(list.visible)
            compare(list.count, 3)
            var expected = [
                ["r3", "Weekly sync \u2014 Week 51, 2026, Weekly sync, Week 51, 2026, Everyone in channel"],
                ["r2", "Untitled report, Report, Ad-hoc, Admins only"],
                ["r1", "\u05d3\u05d5\u05d7 \u05d7\u05d5\u05d3\u05e9\u05d9, Retired, November 2026, Admins only"],
            ]
            var lastY = -1
            for (var i = 0; i < expected.length; ++i) {
                var shown = row(view, expected[i][0])
                verify(shown, expected[i][0])
                compare(shown.Accessible.name, expected[i][1])
                verify(shown.y > lastY, "newest first")
                lastY = shown.y
            }
            shoot("list-" + data.tag)

            // A row opens its report; Close clears it, and the same row opens it again.
            clickCentre(row(view, "r3"))
            verify(view.reports.hasOpenReport)
            var sheet = findChild(view, "channel-reports-detail-sheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.width, 540)
            compare(sheet.height, 640)
            compare(findChild(sheet.contentItem, "channel-reports-detail-title").text, "Weekly sync \u2014 Week 51, 2026")
            compare(findChild(sheet.contentItem, "channel-reports-detail-kind").kind, "Weekly sync")
            compare(findChild(sheet.contentItem, "channel-reports-detail-period").period, "Week 51, 2026")
            var audience = findChild(sheet.contentItem, "channel-reports-detail-audience")
            compare(audience.Accessible.name, "Everyone in channel")
            verify(!audience.restricted)
            // A screen reader reads the eyebrow and the title, the title as the sheet's heading.
            var spoken = [
                ["channel-reports-detail-eyebrow", Accessible.StaticText, "REPORT"],
                ["channel-reports-detail-title", Accessible.Heading, "Weekly sync \u2014 Week 51, 2026"],
                ["channel-reports-detail-audience", Accessible.StaticText, "Everyone in channel"],
            ]
            for (var s = 0; s < spoken.length; ++s) {
                var item = findChild(sheet.contentItem, spoken[s][0])
                verify(item, spoken[s][0])
                compare(item.Accessible.role, spoken[s][1], spoken[s][0])
                compare(item.Accessible.name, spoken[s][2], spoken[s][0])
                verify(!item.Accessible.ignored, spoken[s][0])
            }
            var body = findChild(sheet.contentItem, "channel-reports-detail-body")
            compare(body.text, "# Summary\n\n2 calls this period\n\n- <b>not bold</b> & [a link](https://example.com)")
            shoot("sheet-" + data.tag)
            clickCentre(findChild(sheet.contentItem, "channel-reports-detail-close"))
            verify(!view.reports.hasOpenReport)
            tryCompare(sheet, "opened", false)
            clickCentre(row(view, "r3"))
            tryCompare(sheet, "opened", true)
            // Escape is the system's dismissal: it clears the open report too.
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
            verify(!view.reports.hasOpenReport)

            // The fallbacks of an untitled report of a kit that is gone.
            clickCentre(row(view, "r2"))
            tryCompare(sheet, "opened", true)
            compare(findChild(sheet.contentItem, "channel-reports-detail-title").text, "Untitled report")
            compare(findChild(sheet.contentItem, "channel-reports-detail-title").Accessible.name, "Untitled report")
            compare(findChild(sheet.contentItem, "channel-reports-detail-kind").kind, "Report")
            compare(findChild(sheet.contentItem, "channel-reports-detail-period").period, "Ad-hoc")
            compare(findChild(sheet.contentItem, "channel-reports-detail-audience").Accessible.name, "Admins only")
            verify(findChild(sheet.contentItem, "channel-reports-detail-audience").restricted)
            compare(findChild(sheet.contentItem, "channel-reports-detail-body").text, "")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
        }

        function test_generatingShowsItsStateThenTheNewReportAndAFailureKeepsTheCard_data() { return palettes() }
        function test_generatingShowsItsStateThenTheNewReportAndAFailureKeepsTheCard(data) {
            var view = loaded(make("list", data.palette))
            clickCentre(findChild(view, "channel-reports-generate"))
            waitForRendering(view)
            var lead = findChild(view, "channel-reports-kit-k-lead")
            compare(lead.Accessible.name, "Leadership digest with a very long name that goes on, Person + admins")
            verify(lead.height >= 44)
            clickCentre(lead)
            lead = findChild(view, "channel-reports-kit-k-lead")
            verify(lead.Accessible.selected)
            verify(!findChild(view, "channel-reports-kit-k-sync").Accessible.selected)
            clickCentre(findChild(view, "channel-reports-period-lastWeek"))
            verify(findChild(view, "channel-reports-period-lastWeek").Accessible.selected)
            verify(!findChild(view, "channel-reports-period-thisWeek").Accessible.selected)

            // A failure: the card stays open with its kit and period and says so.
            taskFixtures.failGenerate(true)
            var confirm = findChild(view, "channel-reports-generate-confirm")
            clickCentre(confirm)
            var error = findChild(view, "channel-reports-generate-error")
            tryCompare(error, "visible", true)
            compare(error.text, "Couldn't generate the report.")
            compare(error.Accessible.name, "Generate error: Couldn't generate the report.")
            verify(findChild(view, "channel-reports-generate-card").visible)
            verify(lead.Accessible.selected)
            verify(findChild(view, "channel-reports-period-lastWeek").Accessible.selected)
            shoot("card-error-" + data.tag)
            // Picking the period already chosen keeps it and clears the error line.
            clickCentre(findChild(view, "channel-reports-period-lastWeek"))
            verify(!error.visible)

            // While it runs: "Generating…" at half opacity, still named "Generate", not pressable.
            taskFixtures.failGenerate(false)
            taskFixtures.holdReports("generate", true)
            clickCentre(confirm)
            tryCompare(view.reports.generator, "isGenerating", true)
            compare(confirm.contentItem.text, "Generating\u2026")
            compare(confirm.background.opacity, 0.5)
            compare(confirm.Accessible.name, "Generate")
            verify(!confirm.enabled)
            shoot("generating-" + data.tag)
            taskFixtures.holdReports("generate", false)
            tryCompare(view.reports.generator, "isGenerating", false)
            tryCompare(findChild(view, "channel-reports-generate-card"), "visible", false)
            compare(taskFixtures.generatedKeys(), ["2026-W50"])
            tryCompare(findChild(view, "channel-reports-list"), "count", 4)
            // The list makes the new row's delegate when it is next laid out.
            tryVerify(function() { return row(view, "r-4") !== null })
            var made = row(view, "r-4")
            compare(made.Accessible.name,
                    "Leadership digest with a very long name that goes on \u2014 Week 50, 2026, Leadership digest with a very long name that goes on, Week 50, 2026, Person + admins")
        }

        function test_withoutAnEnabledKitTheCardOnlySaysToAskAnAdmin() {
            var view = loaded(make("nokits"))
            clickCentre(findChild(view, "channel-reports-generate"))
            var hint = findChild(view, "channel-reports-no-kits")
            verify(hint.visible)
            compare(hint.text, "Ask an admin to set up a report type.")
            verify(!findChild(view, "channel-reports-generate-confirm").visible)
            verify(!findChild(view, "channel-reports-period").visible)
            shoot("no-kits-day")
        }
    }
}
