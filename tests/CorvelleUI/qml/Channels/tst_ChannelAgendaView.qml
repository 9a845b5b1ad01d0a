import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as ViewChecks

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
        id: agendaView
        ChannelAgendaView {
            x: 28
            y: 24
            width: stage.width - 56
            height: stage.height - 48
        }
    }

    TestCase {
        name: "ChannelAgendaView"
        when: windowShown

        readonly property var members: [["u-ana", "ana@example.com", "owner"], ["u-ben", "ben@example.com", "member"]]
        readonly property var types: [{ id: "t-sync", name: "Sync", emoji: "\u{1F501}", color: "teal" },
                                      { id: "t-one", name: "1:1", color: "plum", visibility: "participants" }]

        function init() {
            agendaFixtures.reset()
            stage.width = 1200
            stage.height = 820
            backdrop.color = HubPalettes.day.pageWash
        }

        function make(options, palette) {
            var base = { members: members, types: types }
            for (var key in options)
                base[key] = options[key]
            var agenda = agendaFixtures.makeAgenda(base)
            var view = createTemporaryObject(agendaView, stage, { agenda: agenda, palette: palette || HubPalettes.day })
            verify(view)
            return { view: view, agenda: agenda }
        }

        function pick(item, name) {
            var found = findChild(item, name)
            verify(found, name)
            return found
        }

        function shoot(view, name) {
            viewFrames.rendered(view, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelAgendaView-" + name + ".png")
        }

        function weekMeetings() {
            var ids = []
            for (var i = 0; i < 12; ++i)
                ids.push("u-" + i)
            return [
                { id: "m-sync", title: "Weekly sync", startsAt: "2026-12-16T09:30:00Z", type: "t-sync",
                  attendees: ["u-ana", "u-ben"], meetURL: "https://meet.google.com/abc-defg-hij", eventID: "ev-1" },
                { id: "m-big", title: "All hands", startsAt: "2026-12-17T11:00:00Z", attendees: ids },
                { id: "m-long", title: "A".repeat(150) + " " + "B".repeat(149), startsAt: "2026-12-18T10:00:00Z" },
                { id: "m-pending", title: "Design review", startsAt: "2026-12-15T15:00:00Z",
                  meetURL: "javascript:alert(1)" }
            ]
        }

        function test_theHeaderNamesTheWeekAndItsButtons() {
            var made = make({ now: "2025-12-31T10:00:00Z" })
            compare(pick(made.view, "agenda-week-range").text, "Mon 29 \u2013 Sun 4")
            compare(pick(made.view, "agenda-prev-week").Accessible.name, "Previous week")
            compare(pick(made.view, "agenda-today").Accessible.name, "Jump to this week")
            compare(pick(made.view, "agenda-next-week").Accessible.name, "Next week")
            var newMeeting = pick(made.view, "agenda-new-meeting")
            compare(newMeeting.Accessible.name, "+ New meeting")
            verify(newMeeting.enabled)
            mouseClick(pick(made.view, "agenda-next-week"))
            tryCompare(pick(made.view, "agenda-week-range"), "text", "Mon 5 \u2013 Sun 11")
            mouseClick(pick(made.view, "agenda-today"))
            tryCompare(pick(made.view, "agenda-week-range"), "text", "Mon 29 \u2013 Sun 4")
        }

        function test_cardsShowTimeTitleBadgesAndTheirActions() {
            var made = make({ meetings: weekMeetings(), pending: ["m-pending"] })
            var sync = pick(made.view, "agenda-meeting-m-sync")
            compare(sync.Accessible.name, "09:30 Weekly sync")
            var syncCard = pick(made.view, "agenda-card-m-sync")
            compare(pick(syncCard, "agenda-type-emoji").text, "\u{1F501}")
            verify(pick(made.view, "agenda-join-m-sync").visible)
            compare(pick(made.view, "agenda-join-m-sync").Accessible.name, "Join the Google Meet call")

            var big = pick(made.view, "agenda-card-m-big")
            var badges = 0
            var row = pick(big, "agenda-card-badges")
            for (var i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "agenda-badge")
                    ++badges
            compare(badges, 3)
            compare(pick(big, "agenda-badge-more-text").text, "+9")

            var longTitle = pick(pick(made.view, "agenda-card-m-long"), "agenda-card-title")
            verify(longTitle.lineCount <= 2)
            verify(longTitle.truncated)

            // Not an https link: no Join; the pending sync offers its Retry.
            var pending = pick(made.view, "agenda-card-m-pending")
            verify(!pick(pending, "agenda-join-m-pending").visible)
            compare(pick(pending, "agenda-not-synced-m-pending").text, "Not synced yet")
            var retry = pick(pending, "agenda-retry-sync-m-pending")
            compare(retry.Accessible.name, "Retry the Google sync")
            verify(retry.enabled)

            var wednesday = pick(made.view, "agenda-day-2026-12-16")
            compare(wednesday.Accessible.name, "Wed 16, 1 meetings")
            verify(pick(wednesday, "agenda-day-header").isToday)
            verify(!pick(pick(made.view, "agenda-day-2026-12-15"), "agenda-day-header").isToday)
            shoot(made.view, "loaded-day")

            mouseClick(sync)
            tryCompare(made.view.sheet, "opened", true)
            compare(made.agenda.editor.sheetTitle, "Meeting")
        }

        function test_columnsShareTheWidthButNeverGoUnder120() {
            var made = make({ meetings: weekMeetings() })
            var grid = pick(made.view, "agenda-week-grid")
            compare(pick(made.view, "agenda-day-2026-12-14").width, (grid.width - 48) / 7)
            stage.width = 760
            tryCompare(pick(made.view, "agenda-day-2026-12-14"), "width", 120)
            compare(grid.contentWidth, grid.width)
            shoot(made.view, "narrow-day")
        }

        function test_anEmptyWeekExplainsAndOffersANewMeeting() {
            var made = make({})
            made.agenda.hasLoaded = true
            var hint = pick(made.view, "agenda-empty-hint")
            verify(hint.visible)
            compare(hint.text, "Meetings you schedule here become recordable calls \u2014 the Jottle anchors automatically during their window.")
            compare(pick(made.view, "agenda-empty-title").text, "No meetings this week.")
            var button = pick(made.view, "agenda-empty-new-meeting")
            compare(button.Accessible.name, "+ New meeting")
            shoot(made.view, "empty-day")
            mouseClick(button)
            tryCompare(made.view.sheet, "opened", true)
            compare(made.agenda.editor.sheetTitle, "New meeting")
            keyClick(Qt.Key_Escape)
            tryCompare(made.agenda.editor, "hasDraft", false)
        }

        function test_aFailedLoadShowsOnlyItsCardAndRetries() {
            var agenda = agendaFixtures.makeAgenda({ members: members })
            agendaFixtures.fail("listMeetingTypes", 1)
            var view = createTemporaryObject(agendaView, stage, { agenda: agenda, palette: HubPalettes.night })
            backdrop.color = HubPalettes.night.pageWash
            tryCompare(agenda, "phase", 3)
            compare(pick(view, "agenda-load-failed-text").text, "Couldn't load the agenda.")
            verify(!pick(view, "agenda-week-header").visible)
            var retry = pick(view, "agenda-retry")
            compare(retry.Accessible.name, "Retry loading the agenda")
            shoot(view, "failed-night")
            mouseClick(retry)
            tryCompare(agenda, "phase", 2)
            verify(pick(view, "agenda-week-header").visible)
        }

        function test_nightAndTheSmallestWindow() {
            stage.width = 1080
            stage.height = 740
            backdrop.color = HubPalettes.night.pageWash
            var made = make({ meetings: weekMeetings(), pending: ["m-pending"] }, HubPalettes.night)
            shoot(made.view, "loaded-night-1080x740")
        }
    }
}
