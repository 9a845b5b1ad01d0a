import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 900
    height: 620

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: settingsView
        ChannelSettingsView {
            anchors.fill: parent
            anchors.margins: 16
        }
    }

    TestCase {
        name: "ChannelSettingsView"
        when: windowShown

        readonly property var railRows: [
            ["members", "Members", "MEMBERS"], ["invites", "Invites", "INVITES"],
            ["meetingTypes", "Meeting types", "MEETING TYPES"], ["lenses", "Lenses", "LENSES"],
            ["policies", "Policies", "POLICIES"], ["reports", "Reports", "REPORTS"],
            ["dangerZone", "Danger zone", "DANGER ZONE"]
        ]

        // The models of the case before go once its views have gone.
        function init() {
            channelSettingsFixtures.reset()
        }
        function make(role, content, dark) {
            var model = channelSettingsFixtures.makeSettings(role, content)
            var palette = dark === true ? HubPalettes.night : HubPalettes.day
            wash.color = palette.pageWash
            var view = createTemporaryObject(settingsView, stage, { settings: model, colors: palette })
            verify(view)
            if (content !== "failing")
                tryCompare(model, "hasLoaded", true, 5000)
            viewFrames.rendered(view)
            return { view: view, model: model }
        }
        function child(view, name) {
            var found = findChild(view, name)
            verify(found, name)
            return found
        }
        function open(made, section) {
            mouseClick(child(made.view, "channel-settings-rail-" + section))
            viewFrames.rendered(made.view)
        }
        function shoot(view, name) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ChannelSettingsView-" + name + ".png")
        }
        function lookups() {
            return channelSettingsFixtures.calls().filter(c => c.startsWith("lookupProfileByEmail")).length
        }

        function test_theRailHoldsSevenWholeRowsAndTheHeaderFollowsTheSelection() {
            var made = make("owner", "full")
            compare(made.model.phase, 2)
            compare(child(made.view, "channel-settings-rail").width, 160)
            var header = child(made.view, "channel-settings-header")
            for (var i = 0; i < railRows.length; ++i) {
                var row = child(made.view, "channel-settings-rail-" + railRows[i][0])
                compare(row.height, 32)
                compare(row.Accessible.name, railRows[i][1])
                // The right end of the row, where nothing is drawn, still takes the click.
                mouseClick(row, row.width - 3, row.height / 2)
                compare(made.view.section, railRows[i][0])
                verify(row.selected)
                verify(row.Accessible.selected)
                compare(header.text, railRows[i][2])
                compare(header.Accessible.name, railRows[i][1])
                compare(header.Accessible.role, Accessible.Heading)
                for (var j = 0; j < railRows.length; ++j) {
                    if (j !== i)
                        verify(!child(made.view, "channel-settings-rail-" + railRows[j][0]).selected)
                }
            }
        }

        function test_anOwnerSeesWhatItMayDoToEachMember() {
            var made = make("owner", "full")
            shoot(made.view, "members-owner-day")
            verify(!child(made.view, "channel-member-remove-u-ana").visible, "no removal of oneself")
            verify(!child(made.view, "channel-member-promote-u-ana").visible)
            verify(child(made.view, "channel-member-demote-u-bo").visible)
            verify(!child(made.view, "channel-member-promote-u-bo").visible)
            verify(child(made.view, "channel-member-promote-u-cy").visible)
            compare(child(made.view, "channel-member-u-ana").Accessible.name, "ana@example.com, Owner")
            verify(findChild(child(made.view, "channel-member-u-ana"), "member-avatar-highlighted"))
            verify(findChild(child(made.view, "channel-member-u-cy"), "member-avatar"))
            var remove = child(made.view, "channel-member-remove-u-cy")
            compare(remove.Accessible.name, "Remove cy@example.com")
            mouseClick(remove)
            compare(made.model.membersEditor.confirmingRemoveUserID, "u-cy")
            verify(!remove.visible)
            shoot(made.view, "members-confirm-day")
            mouseClick(child(made.view, "channel-member-promote-u-cy"))
            tryCompare(made.model.membersEditor, "busyMemberUserID", "", 5000)
            verify(channelSettingsFixtures.calls().indexOf("updateMemberRole:u-cy=admin") >= 0)
            verify(child(made.view, "channel-member-demote-u-cy").visible)
        }

        function test_anAdminRemovesButNeverPromotes() {
            var made = make("admin", "full")
            verify(!child(made.view, "channel-member-promote-u-cy").visible)
            verify(!child(made.view, "channel-member-demote-u-bo").visible)
            verify(child(made.view, "channel-member-remove-u-bo").visible)
            verify(!child(made.view, "channel-member-remove-u-own").visible, "nobody removes the owner")
            open(made, "dangerZone")
            verify(!child(made.view, "channel-delete-open").enabled)
            verify(child(made.view, "channel-rename-save") !== null)
            shoot(made.view, "danger-admin-day")
        }

        function test_aPlainMemberSeesEverySectionReadOnly() {
            var made = make("member", "full")
            compare(made.model.canManage, false)
            verify(!child(made.view, "channel-member-remove-u-cy").visible)
            verify(!child(made.view, "channel-member-promote-u-cy").visible)
            shoot(made.view, "members-member-day")
            open(made, "invites")
            verify(!child(made.view, "channel-invite-email").enabled)
            verify(!child(made.view, "channel-invite-button").enabled)
            compare(child(made.view, "channel-invite-i1").Accessible.name, "Pending invite dee@example.com")
            shoot(made.view, "invites-member-day")
            open(made, "policies")
            verify(!child(made.view, "policy-default-visibility").enabled)
            verify(!child(made.view, "policy-dashboard").enabled)
            verify(!child(made.view, "policy-save").enabled)
            compare(child(made.view, "policy-dashboard-hint").text, "Controls what members see on the Dashboard tab.")
            shoot(made.view, "policies-member-day")
            open(made, "dangerZone")
            verify(child(made.view, "channel-rename-field").readOnly)
            verify(!child(made.view, "channel-rename-save").enabled)
            verify(!child(made.view, "channel-delete-open").enabled)
            shoot(made.view, "danger-member-day")
        }

        function test_everySectionByRoleDayAndNight_data() {
            var cases = []
            var roles = ["owner", "admin", "member"]
            for (var r = 0; r < roles.length; ++r) {
                for (var night = 0; night < 2; ++night)
                    cases.push({ tag: roles[r] + (night ? " night" : " day"), role: roles[r], night: night === 1 })
            }
            return cases
        }
        function test_everySectionByRoleDayAndNight(data) {
            var made = make(data.role, "full", data.night)
            var manages = data.role !== "member"
            for (var i = 0; i < railRows.length; ++i) {
                open(made, railRows[i][0])
                compare(child(made.view, "channel-settings-header").text, railRows[i][2])
                shoot(made.view, railRows[i][0] + "-" + data.role + (data.night ? "-night" : "-day"))
            }
            // What the role may touch, section by section.
            open(made, "members")
            compare(child(made.view, "channel-member-remove-u-cy").visible, manages)
            compare(child(made.view, "channel-member-promote-u-cy").visible, data.role === "owner")
            open(made, "invites")
            compare(child(made.view, "channel-invite-email").enabled, manages)
            compare(child(made.view, "channel-invite-button").enabled, manages)
            open(made, "policies")
            compare(child(made.view, "policy-default-visibility").enabled, manages)
            compare(child(made.view, "policy-dashboard").enabled, manages)
            open(made, "dangerZone")
            compare(child(made.view, "channel-rename-field").readOnly, !manages)
            made.model.channelEditor.renameDraft = "design-team"
            compare(child(made.view, "channel-rename-save").enabled, manages)
            compare(child(made.view, "channel-delete-open").enabled, data.role === "owner")
        }

        function test_theFailureCardByDayAndNight_data() {
            return [{ tag: "day", night: false }, { tag: "night", night: true }]
        }
        function test_theFailureCardByDayAndNight(data) {
            var made = make("member", "failing", data.night)
            tryCompare(made.model, "phase", 3, 5000)
            var retry = child(made.view, "channel-settings-retry")
            verify(retry.visible)
            verify(!child(made.view, "channel-settings-rail").visible, "the card replaces the sections")
            shoot(made.view, "failed-" + data.tag)
        }

        function test_policiesAreSavedOnlyWhileTheyDifferAndThenSayso() {
            var made = make("owner", "full")
            open(made, "policies")
            var picker = child(made.view, "policy-default-visibility")
            compare(picker.Accessible.name, "Everyone in channel, picker")
            var save = child(made.view, "policy-save")
            verify(!save.enabled)
            made.model.policiesEditor.draftDefaultVisibility = "participants"
            compare(picker.Accessible.name, "Participants only, picker")
            verify(save.enabled)
            mouseClick(save)
            tryCompare(made.model.policiesEditor, "policiesSaved", true, 5000)
            verify(!save.enabled)
            shoot(made.view, "policies-saved-day")
        }

        function test_aPickerIsChosenByKeyboardAndTabReachesEachControl() {
            var made = make("owner", "full")
            open(made, "policies")
            var visibility = child(made.view, "policy-default-visibility")
            var dashboard = child(made.view, "policy-dashboard")
            var save = child(made.view, "policy-save")
            visibility.forceActiveFocus()
            keyClick(Qt.Key_Space)
            var menu = child(made.view, "policy-default-visibility-menu")
            tryCompare(menu, "opened", true, 2000)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", false, 2000)
            verify(made.model.policiesEditor.draftDefaultVisibility !== "channel", made.model.policiesEditor.draftDefaultVisibility)
            verify(save.enabled)
            visibility.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(dashboard.activeFocus, "Tab goes from one picker to the next")
            keyClick(Qt.Key_Tab)
            verify(save.activeFocus, "and then to Save policies")
            keyClick(Qt.Key_Space)
            tryCompare(made.model.policiesEditor, "policiesSaved", true, 5000)
            open(made, "dangerZone")
            var field = child(made.view, "channel-rename-field")
            field.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(!child(made.view, "channel-rename-save").activeFocus, "a disabled Save is skipped")
            verify(child(made.view, "channel-delete-open").activeFocus)
        }

        function test_theDangerZoneDeletesOnlyForTheExactName() {
            var made = make("owner", "full", true)
            open(made, "dangerZone")
            shoot(made.view, "danger-owner-night")
            mouseClick(child(made.view, "channel-delete-open"))
            verify(made.model.channelEditor.isPresentingDelete)
            var field = child(made.view, "channel-delete-confirm-field")
            compare(field.placeholderText, "Type design")
            var confirm = child(made.view, "channel-delete-confirm")
            made.model.channelEditor.deleteConfirmText = "Design"
            verify(!confirm.enabled)
            made.model.channelEditor.deleteConfirmText = "design"
            verify(confirm.enabled)
            shoot(made.view, "danger-confirm-night")
            mouseClick(confirm)
            tryCompare(made.model.channelEditor, "didDelete", true, 5000)
        }

        function test_returnWhileAnInviteRunsDoesNothing() {
            var made = make("owner", "full")
            open(made, "invites")
            channelSettingsFixtures.holdLookups(true)
            var field = child(made.view, "channel-invite-email")
            mouseClick(field)
            keySequence("n")
            made.model.membersEditor.invitesEditor.inviteEmail = "someone@example.com"
            keyClick(Qt.Key_Return)
            tryCompare(made.model.membersEditor.invitesEditor, "isInviting", true, 2000)
            verify(!child(made.view, "channel-invite-button").enabled)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            tryVerify(() => lookups() === 1, 2000)
            channelSettingsFixtures.holdLookups(false)
            tryCompare(made.model.membersEditor.invitesEditor, "isInviting", false, 5000)
            compare(lookups(), 1)
            compare(made.model.membersEditor.invitesEditor.inviteNotice, "They'll join when they create their account.")
            compare(child(made.view, "channel-invite-notice").Accessible.name,
                    "Invite note: They'll join when they create their account.")
            shoot(made.view, "invites-notice-day")
        }

        function test_namesAreShownAsTypedAndALongOneIsCutInTheMiddle() {
            var made = make("owner", "awkward", true)
            var bo = child(made.view, "channel-member-u-bo")
            compare(bo.Accessible.name, "<b>bo</b>&amp;@example.com, Member")
            compare(child(made.view, "channel-member-remove-u-bo").Accessible.name, "Remove <b>bo</b>&amp;@example.com")
            shoot(made.view, "members-awkward-night")
            open(made, "invites")
            compare(child(made.view, "channel-invite-i1").Accessible.name, "Pending invite <i>x</i>&lt;@example.com")
            shoot(made.view, "invites-awkward-night")
        }

        function test_aFailedLoadShowsTheFailureCardAndRetryLoads() {
            var made = make("owner", "failing")
            tryCompare(made.model, "phase", 3, 5000)
            viewFrames.rendered(made.view)
            var retry = child(made.view, "channel-settings-retry")
            verify(retry.visible)
            compare(retry.Accessible.name, "Retry loading settings")
            shoot(made.view, "failed-day")
            channelSettingsFixtures.heal()
            mouseClick(retry)
            tryCompare(made.model, "phase", 2, 5000)
            verify(!retry.visible)
            compare(made.view.section, "members")
        }

        function test_aMemberAgreesOnThisComputerToShareTheCallsOfATypeThatSharesByItself() {
            var key = "channel.autoshare.c1.t-daily"
            var made = make("member", "autoshare")
            open(made, "meetingTypes")
            var mine = child(made.view, "meeting-type-shares-my-calls-t-daily")
            verify(mine.visible)
            compare(mine.checked, false)
            // A type that asks at call end carries no switch of the member's.
            verify(!child(made.view, "meeting-type-shares-my-calls-t1").visible)
            shoot(made.view, "types-shares-mine-off-day")
            mouseClick(child(made.view, "meeting-type-shares-my-calls-t-daily-switch"))
            tryCompare(mine, "checked", true, 2000)
            compare(channelSettingsFixtures.storedSetting(key), "1")
            // Nothing of it goes to the channel: it is this computer's alone.
            verify(channelSettingsFixtures.calls().every(c => !c.startsWith("updateMeetingType")),
                channelSettingsFixtures.calls().join(", "))
            shoot(made.view, "types-shares-mine-on-day")
            // Taken back as simply.
            mouseClick(child(made.view, "meeting-type-shares-my-calls-t-daily-switch"))
            tryCompare(mine, "checked", false, 2000)
            compare(channelSettingsFixtures.storedSetting(key), "0")
            mouseClick(child(made.view, "meeting-type-shares-my-calls-t-daily-switch"))
            tryCompare(mine, "checked", true, 2000)
            // The next settings read what this computer keeps.
            var again = make("member", "autoshare", true)
            open(again, "meetingTypes")
            var kept = child(again.view, "meeting-type-shares-my-calls-t-daily")
            tryCompare(kept, "checked", true, 5000)
            shoot(again.view, "types-shares-mine-on-night")
            mouseClick(child(again.view, "meeting-type-shares-my-calls-t-daily-switch"))
            tryCompare(kept, "checked", false, 2000)
            shoot(again.view, "types-shares-mine-off-night")
        }

        function test_emptyListsSayTheirTexts() {
            var made = make("owner", "empty")
            open(made, "invites")
            shoot(made.view, "invites-empty-day")
            open(made, "meetingTypes")
            shoot(made.view, "types-empty-day")
            open(made, "reports")
            shoot(made.view, "reports-empty-day")
        }

        function test_tenThousandMembersMakeOnlyTheRowsOnScreen() {
            var made = make("owner", "many")
            var list = child(made.view, "channel-members-list")
            compare(list.count, 10001)
            verify(list.contentItem.children.length < 60, "made " + list.contentItem.children.length)
            list.contentY = list.contentHeight / 2
            viewFrames.rendered(made.view)
            verify(list.contentItem.children.length < 120, "made " + list.contentItem.children.length)
            open(made, "invites")
            var invites = child(made.view, "channel-invites-list")
            compare(invites.count, 500)
            verify(invites.contentItem.children.length < 60)
            shoot(made.view, "invites-many-day")
        }
    }
}
