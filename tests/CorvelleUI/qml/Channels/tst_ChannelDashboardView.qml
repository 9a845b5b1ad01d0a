import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 1200
    height: 820

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: dashboardView
        ChannelDashboardView {
            x: 28
            y: 24
            width: stage.width - 56
            height: stage.height - 48
            reduceMotion: true
        }
    }
    Component {
        id: pageView
        ChannelPageView {
            anchors.fill: parent
        }
    }

    // Figures of a busy channel: 12 meetings, the last three weeks 3, 3 and 1.
    readonly property var busyFigures: ({
        meetingsTotal: 12, sidesShared: 1234, hoursTranscribed: 12.04, timeSavedHours: 3.75,
        tasksOpen: 5, tasksDone: 3, tasksOverdue: 1, tasksBornFromCalls: 5, tasksDoneFromCalls: 3,
        weekly: [["2024-04-22", 3], ["2024-04-29", 3], ["2024-05-06", 1]],
        types: [["Design review", 7], ["Standup", 1], ["<b>Retro</b> & \u05e9\u05dc\u05d5\u05dd", 4]],
        people: [["u-ben", 3, 1, 0], ["u-carol", 2, 2, 2], ["a1b2c3d4-e5f6", 0, 0, 0]]
    })

    TestCase {
        name: "ChannelDashboardView"
        when: windowShown

        function init() {
            dashboardFixtures.reset()
            channelPageFixtures.reset()
            stage.width = 1200
            stage.height = 820
            backdrop.color = HubPalettes.day.pageWash
        }

        function make(options, viewProperties) {
            var model = dashboardFixtures.makeDashboard(options)
            var properties = viewProperties || {}
            properties.dashboard = model
            var palette = properties.palette || HubPalettes.day
            backdrop.color = palette.pageWash
            var view = createTemporaryObject(dashboardView, stage, properties)
            verify(view)
            return { view: view, model: model }
        }
        function loaded(options, viewProperties) {
            var made = make(options, viewProperties)
            tryCompare(made.model, "face", "loaded")
            pick(made.view, "channel-dashboard")
            return made
        }

        function shoot(view, name) {
            viewFrames.rendered(view, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelDashboardView-" + name + ".png")
        }
        function pick(root, name) {
            var found = findChild(root, name)
            verify(found, name)
            return found
        }
        function textOf(root, name) {
            return pick(root, name).text
        }

        function test_theScreensOfEachPhaseByDayAndNight_data() {
            return [
                { tag: "loading-day", palette: HubPalettes.day, options: { held: true }, face: "loading", item: "channel-dashboard-loading" },
                { tag: "loading-night", palette: HubPalettes.night, options: { held: true }, face: "loading", item: "channel-dashboard-loading" },
                { tag: "loaded-day", palette: HubPalettes.day, options: { figures: stage.busyFigures, emails: { "u-ben": "ben@example.com" }, members: ["u-carol"] }, face: "loaded", item: "channel-dashboard" },
                { tag: "loaded-night", palette: HubPalettes.night, options: { figures: stage.busyFigures, emails: { "u-ben": "ben@example.com" }, members: ["u-carol"] }, face: "loaded", item: "channel-dashboard" },
                { tag: "empty-day", palette: HubPalettes.day, options: { figures: {} }, face: "loaded", item: "channel-dashboard-empty" },
                { tag: "empty-night", palette: HubPalettes.night, options: { figures: {} }, face: "loaded", item: "channel-dashboard-empty" },
                { tag: "failed-day", palette: HubPalettes.day, options: { answer: "fail" }, face: "failed", item: "channel-dashboard-failed" },
                { tag: "failed-night", palette: HubPalettes.night, options: { answer: "fail" }, face: "failed", item: "channel-dashboard-failed" },
                { tag: "policy-off-day", palette: HubPalettes.day, options: { answer: "off" }, face: "policyOff", item: "channel-dashboard-policy-off" },
                { tag: "policy-off-night", palette: HubPalettes.night, options: { answer: "off" }, face: "policyOff", item: "channel-dashboard-policy-off" },
            ]
        }
        function test_theScreensOfEachPhaseByDayAndNight(data) {
            var made = make(data.options, { palette: data.palette })
            tryCompare(made.model, "face", data.face)
            var shown = pick(made.view, data.item)
            verify(shown.visible)
            // Only one face at a time.
            var faces = ["channel-dashboard-loading", "channel-dashboard-failed", "channel-dashboard-policy-off", "channel-dashboard"]
            var present = faces.filter(function(name) { return findChild(made.view, name) !== null })
            compare(present.length, 1, present.join(","))
            shoot(made.view, data.tag)
        }

        function test_theFailureAndThePolicyNoticeSayWhatHappened() {
            var off = make({ answer: "off" })
            tryCompare(off.model, "face", "policyOff")
            var notice = pick(off.view, "channel-dashboard-policy-off")
            compare(notice.text, "The Dashboard is off for members here.")
            compare(notice.Accessible.name, "The Dashboard is off for members here.")
            compare(findChild(off.view, "channel-dashboard-retry"), null)

            var failed = make({ answer: "fail" })
            tryCompare(failed.model, "face", "failed")
            compare(textOf(failed.view, "channel-dashboard-failed-text"), "Couldn't load the dashboard.")
            var retry = pick(failed.view, "channel-dashboard-retry")
            compare(retry.Accessible.name, "Retry loading the dashboard")
            compare(retry.height, 28)
            compare(String(findChild(retry, "capsule").color), String(HubPalettes.day.royal))
            dashboardFixtures.answerWith("figures", stage.busyFigures)
            mouseClick(retry)
            tryCompare(failed.model, "face", "loaded")
            compare(dashboardFixtures.calls, 2)
            compare(pick(failed.view, "channel-dashboard-stat-meetings").Accessible.name, "Meetings: 12")
        }

        function test_theAllTimeCardsShowGroupedNumbersAndReadThemPlain() {
            var made = loaded({ figures: { meetingsTotal: 12000, sidesShared: 1234, hoursTranscribed: 12.5, timeSavedHours: 0.04 } })
            var cards = [
                { id: "channel-dashboard-stat-meetings", value: "12,000", label: "Meetings", spoken: "Meetings: 12000" },
                { id: "channel-dashboard-stat-sides", value: "1,234", label: "Sides shared", spoken: "Sides shared: 1234" },
                { id: "channel-dashboard-stat-hours", value: "12.5h", label: "Hours transcribed", spoken: "Hours transcribed: 12.5h" },
                { id: "channel-dashboard-stat-time-saved", value: "0h", label: "Time saved",
                  spoken: "Time saved: 0h. Estimated at 30% of transcribed time." },
            ]
            var widths = []
            for (var i = 0; i < cards.length; ++i) {
                var card = pick(made.view, cards[i].id)
                compare(card.Accessible.name, cards[i].spoken)
                compare(textOf(card, "stat-value"), cards[i].value)
                compare(textOf(card, "stat-label"), cards[i].label)
                widths.push(card.width)
            }
            // Equal shares of the row.
            compare(widths[0], widths[3])
            var help = findChild(pick(made.view, "channel-dashboard-stat-time-saved"), "stat-help")
            compare(help.text, "Estimated at 30% of transcribed time.")
            verify(help.visible)
            verify(!findChild(pick(made.view, "channel-dashboard-stat-sides"), "stat-help").visible)
            compare(findChild(pick(made.view, "channel-dashboard-section-week"), "section-heading").text, "All time")
            compare(findChild(pick(made.view, "channel-dashboard-section-week"), "section-heading").font.capitalization, Font.AllUppercase)
        }

        function test_theMeetingsCountCountsUpUnlessMotionIsReduced() {
            var reduced = loaded({ figures: { meetingsTotal: 40 } }, { reduceMotion: true })
            var still = findChild(pick(reduced.view, "channel-dashboard-stat-meetings"), "stat-value")
            compare(still.text, "40")
            verify(!still.counting)

            var moving = loaded({ figures: { meetingsTotal: 40 } }, { reduceMotion: false })
            var counter = findChild(pick(moving.view, "channel-dashboard-stat-meetings"), "stat-value")
            verify(counter.counting)
            verify(counter.text !== "40", counter.text)
            tryCompare(counter, "text", "40", 3000)
        }

        function test_theWeekChartMarksThePeakAndDrawsStubs() {
            var made = loaded({ figures: stage.busyFigures })
            var chart = pick(made.view, "channel-dashboard-week-series")
            compare(chart.Accessible.name, "Meetings per week: 0, 0, 0, 0, 0, 3, 3, 1.")
            var expected = [3, 3, 3, 3, 3, 48, 48, 16]
            for (var i = 0; i < expected.length; ++i)
                compare(pick(chart, "bar-" + i).height, expected[i], "bar " + i)
            // The first of the two tallest weeks is solid; the other keeps the gradient.
            verify(findChild(pick(chart, "bar-5"), "bar-solid"))
            verify(findChild(pick(chart, "bar-6"), "bar-gradient"))
            verify(findChild(pick(chart, "bar-4"), "bar-gradient"))
            compare(String(findChild(pick(chart, "bar-5"), "bar-solid").color), String(HubPalettes.day.accentBright))
            compare(pick(chart, "bars").width, 8 * 16 + 7 * 8)
            verify(findChild(chart, "channel-dashboard-no-meetings").parent.visible === false)
        }

        function test_aChartWithoutMeetingsKeepsItsHeightWithTheNoMeetingsLine() {
            var made = loaded({ figures: { tasksOpen: 2 } })
            var chart = pick(made.view, "channel-dashboard-week-series")
            compare(chart.Accessible.name, "No meetings in the last 8 weeks.")
            var line = pick(chart, "channel-dashboard-no-meetings")
            compare(line.text, "No meetings in the last 8 weeks.")
            verify(line.parent.visible)
            compare(line.parent.height, 48)
            compare(findChild(made.view, "channel-dashboard-empty").visible, false)
            // No type entries: no chips.
            verify(!pick(made.view, "channel-dashboard-by-type").visible)
        }

        function test_anAllZeroSnapshotShowsTheEmptyNoticeAboveTheSections() {
            var made = loaded({ figures: { tasksOverdue: 3, timeSavedHours: 2, tasksBornFromCalls: 1 } })
            var notice = pick(made.view, "channel-dashboard-empty")
            verify(notice.visible)
            compare(notice.text, "Numbers appear as the channel starts meeting.")
            compare(notice.Accessible.name, notice.text)
            var section = pick(made.view, "channel-dashboard-section-week")
            verify(notice.mapToItem(made.view, 0, 0).y < section.mapToItem(made.view, 0, 0).y)
            compare(textOf(pick(made.view, "channel-dashboard-stat-meetings"), "stat-value"), "0")
            pick(made.view, "channel-dashboard-section-meetings")
            pick(made.view, "channel-dashboard-section-effectiveness")
            pick(made.view, "channel-dashboard-section-per-person")
        }

        function test_typeChipsShowNamesAsTypedCutAt140Points() {
            var longName = "An extremely long meeting type name that keeps going on"
            var made = loaded({ figures: { meetingsTotal: 2, types: [["<b>Retro</b> & co", 1], [longName, 1]] } })
            var flow = pick(made.view, "channel-dashboard-by-type")
            verify(flow.visible)
            var first = pick(flow, "channel-dashboard-type-0")
            compare(textOf(first, "type-name"), "<b>Retro</b> & co")
            compare(pick(first, "type-name").textFormat, Text.PlainText)
            compare(first.Accessible.name, "<b>Retro</b> & co: 1 meetings")
            compare(first.height, 22)
            var second = pick(flow, "channel-dashboard-type-1")
            var name = pick(second, "type-name")
            compare(name.width, 140)
            verify(name.truncated)
            compare(String(name.color), String(HubPalettes.day.accentBright))
        }

        function test_effectivenessShowsTheCallTasksTheBarAndTheTotals() {
            var made = loaded({ figures: stage.busyFigures })
            compare(textOf(made.view, "channel-dashboard-call-tasks"), "3 of 5 call tasks done")
            var bar = pick(made.view, "channel-dashboard-progress")
            compare(bar.height, 8)
            compare(pick(bar, "progress-fill").width, bar.width * 0.6)
            var chips = [
                { id: "channel-dashboard-chip-open", text: "5 open", color: HubPalettes.day.royal },
                { id: "channel-dashboard-chip-done", text: "3 done", color: HubPalettes.day.textSecondary },
                { id: "channel-dashboard-chip-overdue", text: "1 overdue", color: made.view.royalRed },
            ]
            for (var i = 0; i < chips.length; ++i) {
                var chip = pick(pick(made.view, "channel-dashboard-section-effectiveness"), chips[i].id)
                compare(chip.Accessible.name, chips[i].text)
                compare(String(pick(chip, "chip-text").color), String(chips[i].color))
                compare(chip.height, 22)
            }
        }

        function test_nothingBornFromCallsLeavesAnEmptyBarAndNoOverdueIsQuiet() {
            var made = loaded({ figures: { meetingsTotal: 1, tasksDoneFromCalls: 4 } })
            compare(textOf(made.view, "channel-dashboard-call-tasks"), "4 of 0 call tasks done")
            verify(!pick(pick(made.view, "channel-dashboard-progress"), "progress-fill").visible)
            var overdue = pick(made.view, "channel-dashboard-chip-overdue")
            compare(String(pick(overdue, "chip-text").color), String(HubPalettes.day.textTertiary))
        }

        function test_thePerPersonRowsNameEachMemberAndReadTheirCounts() {
            var made = loaded({ figures: stage.busyFigures, emails: { "u-ben": "ben@example.com" }, members: ["u-carol"] })
            var section = pick(made.view, "channel-dashboard-section-per-person")
            compare(findChild(section, "section-heading").text, "Per person")
            var ben = pick(section, "channel-dashboard-person-u-ben")
            compare(ben.Accessible.name, "ben@example.com: 3 open, 1 done, 0 overdue")
            compare(textOf(ben, "person-name"), "ben@example.com")
            compare(pick(ben, "person-avatar").width, 26)
            compare(String(pick(pick(ben, "channel-dashboard-chip-person-u-ben-overdue"), "chip-text").color), String(HubPalettes.day.textTertiary))
            var carol = pick(section, "channel-dashboard-person-u-carol")
            compare(carol.Accessible.name, "UC: 2 open, 2 done, 2 overdue")
            compare(String(pick(pick(carol, "channel-dashboard-chip-person-u-carol-overdue"), "chip-text").color), String(made.view.royalRed))
            var stranger = pick(section, "channel-dashboard-person-a1b2c3d4-e5f6")
            compare(textOf(stranger, "person-name"), "a1b2c3d4")
            compare(findChild(made.view, "channel-dashboard-section-your-numbers"), null)
        }

        function test_aLongNameLosesItsMiddleAndKeepsTheChipsInside() {
            var address = "a.very.long.name.that.goes.on.and.on.and.on.and.on.and.on.and.on.and.on.and.on.and.on@example.com"
            stage.width = 700
            var made = loaded({ figures: { meetingsTotal: 1, people: [["u-long", 1, 2, 3]] }, emails: { "u-long": address } })
            var row = pick(made.view, "channel-dashboard-person-u-long")
            var name = pick(row, "person-name")
            verify(name.truncated)
            compare(name.elide, Text.ElideMiddle)
            var chip = pick(row, "channel-dashboard-chip-person-u-long-overdue")
            verify(chip.mapToItem(row, 0, 0).x + chip.width <= row.width + 0.5)
            verify(name.mapToItem(row, 0, 0).x + name.width <= chip.parent.mapToItem(row, 0, 0).x)
        }

        function test_nobodyWithTasksSaysSo() {
            var made = loaded({ figures: { meetingsTotal: 3 } })
            compare(textOf(made.view, "channel-dashboard-per-person-empty"), "No one has tasks yet.")
        }

        function test_aLimitedScopeShowsOnlyTheUsersOwnNumbers() {
            var made = loaded({ figures: { meetingsTotal: 3, scope: "self", people: [["u-ben", 9, 9, 9], ["u-ana", 2, 1, 0]] }, me: "u-ana" })
            compare(findChild(made.view, "channel-dashboard-section-per-person"), null)
            var section = pick(made.view, "channel-dashboard-section-your-numbers")
            compare(findChild(section, "section-heading").text, "Your numbers")
            compare(pick(section, "channel-dashboard-chip-own-open").Accessible.name, "2 open")
            compare(pick(section, "channel-dashboard-chip-own-done").Accessible.name, "1 done")
            compare(pick(section, "channel-dashboard-chip-own-overdue").Accessible.name, "0 overdue")
            var caption = pick(section, "channel-dashboard-own-caption")
            compare(caption.text, "Showing your numbers \u2014 the channel policy limits member view.")
            compare(caption.Accessible.name, caption.text)
            compare(caption.wrapMode, Text.Wrap)
            shoot(made.view, "your-numbers-day")
        }

        function test_eachShowingLoadsAndARefreshKeepsTheFiguresOnScreen() {
            var made = loaded({ figures: stage.busyFigures })
            compare(dashboardFixtures.calls, 1)
            dashboardFixtures.hold(true)
            dashboardFixtures.answerWith("figures", { meetingsTotal: 13 })
            made.view.visible = false
            made.view.visible = true
            tryCompare(dashboardFixtures, "calls", 2)
            // The old figures stay until the new ones come.
            compare(made.model.face, "loaded")
            compare(pick(made.view, "channel-dashboard-stat-meetings").Accessible.name, "Meetings: 12")
            dashboardFixtures.hold(false)
            // The cards are made anew for the new figures.
            tryVerify(function() {
                var card = findChild(made.view, "channel-dashboard-stat-meetings")
                return card !== null && card.Accessible.name === "Meetings: 13"
            })
        }

        function test_aClosedDashboardShowsTheChatInItsPlace_data() {
            return [
                { tag: "policy-off-page-day", palette: HubPalettes.day },
                { tag: "policy-off-page-night", palette: HubPalettes.night },
            ]
        }
        function test_aClosedDashboardShowsTheChatInItsPlace(data) {
            var page = channelPageFixtures.makePage({ members: [["u-ana", "member"], ["u-ben", "owner"]], policy: "none" })
            backdrop.color = data.palette.pageWash
            var view = createTemporaryObject(pageView, stage, { page: page, palette: data.palette })
            verify(view)
            page.subTab = "dashboard"
            var content = findChild(view, "channel-content")
            tryVerify(function() { return content.item !== null })
            compare(content.kind, "chat")
            compare(findChild(content.item, "chat-caption").text, "CHAT")
            compare(findChild(view, "channel-dashboard-loading"), null)
            compare(findChild(view, "channel-subtab-dashboard"), null)
            shoot(view, data.tag)
        }

        function test_anOpenDashboardTabShowsTheDashboardOfThePage() {
            var page = channelPageFixtures.makePage({ members: [["u-ana", "owner"]], policy: "none" })
            var view = createTemporaryObject(pageView, stage, { page: page })
            page.subTab = "dashboard"
            var content = findChild(view, "channel-content")
            tryVerify(function() { return content.item !== null })
            tryCompare(content, "kind", "dashboard")
            compare(content.item.dashboard, view.shell.dashboardModel)
        }
    }
}
