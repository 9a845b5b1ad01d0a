import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 1200
    height: 900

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
        name: "ChannelMeetingSheet"
        when: windowShown

        readonly property var members: [["u-ana", "ana@example.com", "owner"], ["u-ben", "ben@example.com", "member"]]
        readonly property var types: [{ id: "t-sync", name: "Sync", emoji: "\u{1F501}", color: "teal" },
                                      { id: "t-one", name: "1:1", color: "plum", visibility: "participants" },
                                      { id: "t-leads", name: "Leads", color: "gold", visibility: "participants_admins" }]

        function init() {
            agendaFixtures.reset()
            backdrop.color = HubPalettes.day.pageWash
        }

        function make(options, palette) {
            var base = { members: members, types: types,
                         contacts: [["Carol", "carol@example.com"], ["Cam", "cam@example.com"], ["", "ben@example.com"]] }
            for (var key in options)
                base[key] = options[key]
            var agenda = agendaFixtures.makeAgenda(base)
            var view = createTemporaryObject(agendaView, stage, { agenda: agenda, palette: palette || HubPalettes.day })
            verify(view)
            return { view: view, agenda: agenda, sheet: view.sheet.contentItem }
        }

        function pick(item, name) {
            var found = findChild(item, name)
            verify(found, name)
            return found
        }

        function shoot(item, name) {
            viewFrames.rendered(item, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelMeetingSheet-" + name + ".png")
        }

        function openNew(made) {
            made.agenda.editor.startNewMeeting()
            tryCompare(made.view.sheet, "opened", true)
            viewFrames.rendered(made.sheet, 200)
            return made.sheet
        }

        function test_aNewMeetingShowsEverySectionAt540By830() {
            var made = make({})
            var sheet = openNew(made)
            compare(made.view.sheet.width, 540)
            compare(made.view.sheet.height, 830)
            compare(pick(sheet, "agenda-sheet-title").text, "New meeting")
            compare(pick(sheet, "agenda-sheet-close").Accessible.name, "Close")
            compare(pick(sheet, "agenda-meeting-title").Accessible.name, "Meeting title")
            compare(pick(sheet, "agenda-meeting-type").Accessible.name, "Meeting type")
            compare(pick(pick(sheet, "agenda-meeting-type"), "menu-field-text").text, "Choose a type")
            compare(pick(sheet, "agenda-meeting-duration").Accessible.name, "Meeting duration")
            compare(pick(pick(sheet, "agenda-meeting-duration"), "menu-field-text").text, "30 min")
            compare(pick(sheet, "agenda-meet-toggle").text, "Create Google Meet link")
            verify(pick(sheet, "agenda-meet-toggle").checked)
            compare(pick(sheet, "agenda-meet-caption").text, "Invites go out from your Google Calendar.")
            compare(pick(sheet, "agenda-contacts-label").text, "From Google Contacts")
            compare(pick(sheet, "agenda-contacts-search").Accessible.name, "From Google Contacts")
            var save = pick(sheet, "agenda-save")
            compare(save.Accessible.name, "Create")
            verify(!save.enabled)
            verify(!pick(sheet, "agenda-delete").visible)
            verify(!pick(sheet, "agenda-visibility-hint").visible)

            var title = pick(sheet, "agenda-meeting-title")
            mouseClick(title)
            keyClick(Qt.Key_D)
            keyClick(Qt.Key_R)
            compare(made.agenda.editor.draftTitle, "dr")
            made.agenda.editor.selectMeetingTypeID("t-one")
            compare(pick(sheet, "agenda-visibility-hint").text, "Participants only")
            compare(pick(sheet, "agenda-pick-attendees-caption").text, "Pick who's in this meeting.")
            verify(!pick(sheet, "agenda-attendee-u-ben").selected)
            verify(!save.enabled)
            mouseClick(pick(sheet, "agenda-attendee-u-ben"))
            verify(pick(sheet, "agenda-attendee-u-ben").selected)
            verify(save.enabled)
            made.agenda.editor.selectMeetingTypeID("t-leads")
            compare(pick(sheet, "agenda-visibility-hint").text, "Participants + admins")
            verify(!pick(sheet, "agenda-pick-attendees-caption").visible)
            shoot(sheet, "new-day")
        }

        function test_contactsSearchAddsAndRemovesAnInvitee() {
            var made = make({})
            var sheet = openNew(made)
            var search = pick(sheet, "agenda-contacts-search")
            mouseClick(search)
            keyClick(Qt.Key_C)
            verify(!pick(sheet, "agenda-contacts-empty").visible)
            keyClick(Qt.Key_A)
            compare(made.agenda.contactSearch.suggestions.length, 2)
            var carol = pick(sheet, "agenda-contact-carol@example.com")
            // Clicked where the user sees it: once the list of suggestions has laid its new rows out.
            verify(waitForItemPolished(carol.parent))
            mouseClick(carol)
            var chip = pick(sheet, "agenda-external-chip-carol@example.com")
            compare(chip.Accessible.name, "Remove carol@example.com")
            compare(made.agenda.contactSearch.suggestions.length, 1)
            mouseClick(chip)
            compare(made.agenda.attendees.externalRows.length, 0)
            mouseClick(search)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Z)
            verify(pick(sheet, "agenda-contacts-empty").visible)
            compare(pick(sheet, "agenda-contacts-empty").text, "No matches.")
        }

        function test_threeLongAddressesStayOnTheirRowAndTakeClicks() {
            var made = make({ members: [["u-1", "a-very-long-address-for-the-first-teammate@example.com", "owner"],
                                        ["u-2", "another-quite-long-address-of-a-colleague@example.com", "member"],
                                        ["u-3", "the-third-and-longest-address-of-them-all@example.com", "member"],
                                        ["u-4", "four@example.com", "member"]],
                              identity: false })
            var sheet = openNew(made)
            var flow = pick(sheet, "agenda-member-chips")
            var rowWidth = flow.width
            for (var i = 1; i <= 3; ++i) {
                var chip = pick(sheet, "agenda-attendee-u-" + i)
                var left = chip.mapToItem(flow, 0, 0).x
                verify(left >= 0, "chip " + i)
                verify(left + chip.width <= rowWidth + 0.5, "chip " + i + " ends inside the row")
                verify(chip.width <= (rowWidth - 12) / 3 + 0.5)
                verify(chip.selected)
                verify(chip.width > 40)
                wait(50)
                mouseClick(chip)
                verify(!pick(sheet, "agenda-attendee-u-" + i).selected, "chip " + i + " took the click")
                verify(!made.agenda.attendees.isAttendee("u-" + i))
            }
            compare(made.agenda.attendees.memberChipRows.length, 2)
            shoot(sheet, "long-chips")
            verify(pick(sheet, "agenda-attendee-u-4").mapToItem(flow, 0, 0).y > 0)
        }

        function test_aMeetingOfSomeoneElseIsReadOnly() {
            var made = make({ meetings: [{ id: "m-1", title: "Their review", startsAt: "2026-12-16T09:30:00Z",
                                           type: "t-sync", createdBy: "u-ben", eventID: "ev-9",
                                           externalEmails: ["dan@example.com"] }] }, HubPalettes.night)
            backdrop.color = HubPalettes.night.pageWash
            made.agenda.editor.editMeetingWithID("m-1")
            tryCompare(made.view.sheet, "opened", true)
            var sheet = made.sheet
            compare(pick(sheet, "agenda-sheet-title").text, "Meeting")
            verify(!pick(sheet, "agenda-save").visible)
            verify(pick(sheet, "agenda-read-only").visible)
            compare(pick(sheet, "agenda-read-only").text, "You can't edit this meeting.")
            verify(!pick(sheet, "agenda-meeting-title").enabled)
            verify(!pick(sheet, "agenda-external-chip-dan@example.com").enabled)
            verify(!pick(sheet, "agenda-meet-toggle").visible)
            verify(!pick(sheet, "agenda-delete").visible)
            shoot(sheet, "read-only-night")
        }

        function test_theCreatorDeletesAfterConfirming() {
            var made = make({ meetings: [{ id: "m-1", title: "Review", startsAt: "2026-12-16T09:30:00Z",
                                           type: "t-sync", createdBy: "u-ana" }], google: false })
            made.agenda.editor.editMeetingWithID("m-1")
            tryCompare(made.view.sheet, "opened", true)
            var sheet = made.sheet
            compare(made.view.sheet.height, 760)
            compare(pick(sheet, "agenda-save").Accessible.name, "Save")
            verify(!pick(sheet, "agenda-contacts").visible)
            var remove = pick(sheet, "agenda-delete")
            compare(remove.Accessible.name, "Delete meeting")
            mouseClick(remove)
            compare(pick(sheet, "agenda-delete-question").text, "Delete this meeting?")
            compare(pick(sheet, "agenda-delete-cancel").Accessible.name, "Cancel")
            viewFrames.rendered(sheet, 100)
            mouseClick(pick(sheet, "agenda-delete-cancel"))
            verify(pick(sheet, "agenda-delete").visible)
            viewFrames.rendered(sheet, 100)
            mouseClick(pick(sheet, "agenda-delete"))
            var confirm = pick(sheet, "agenda-delete-confirm")
            compare(confirm.Accessible.name, "Delete")
            viewFrames.rendered(sheet, 100)
            mouseClick(confirm)
            tryCompare(made.agenda.editor, "hasDraft", false)
            tryCompare(made.view.sheet, "opened", false)
            verify(agendaFixtures.calls().indexOf("deleteMeeting") >= 0)
        }

        function test_theSheetIsCappedInSmallWindows() {
            var made = make({}, HubPalettes.night)
            backdrop.color = HubPalettes.night.pageWash
            made.view.windowHeight = 740
            openNew(made)
            compare(made.view.sheet.height, 700)
            shoot(made.sheet, "new-night-capped-740")
            verify(made.view.sheet.height <= 740 - 40)
            var scroll = pick(made.sheet, "agenda-sheet-scroll")
            compare(scroll.height, 700)
            verify(scroll.contentHeight > 0)
            made.view.windowHeight = 760
            compare(made.view.sheet.height, 720)
            made.view.windowHeight = 1000
            compare(made.view.sheet.height, 830)
        }

        function test_errorsShowInAmberWithTheirLabel() {
            var made = make({})
            agendaFixtures.fail("createMeeting", 1)
            var sheet = openNew(made)
            made.agenda.editor.draftTitle = "Design review"
            made.agenda.editor.selectMeetingTypeID("t-sync")
            mouseClick(pick(sheet, "agenda-save"))
            tryCompare(pick(sheet, "agenda-save-error"), "visible", true)
            var error = pick(sheet, "agenda-save-error")
            compare(error.text, "Can't reach the server \u2014 check your internet.")
            compare(error.Accessible.name, "Meeting error: Can't reach the server \u2014 check your internet.")
            verify(made.agenda.editor.hasDraft)
        }
    }
}
