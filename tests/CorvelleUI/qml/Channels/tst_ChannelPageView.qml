import QtQuick
import QtTest
import CorvelleUI
import "../ViewTabs.js" as ViewTabs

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
        id: pageView
        ChannelPageView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "ChannelPageView"
        when: windowShown

        function init() {
            channelPageFixtures.reset()
            stage.width = 1200
            stage.height = 820
            backdrop.color = HubPalettes.day.pageWash
        }

        function make(options, palette) {
            var page = channelPageFixtures.makePage(options)
            var view = createTemporaryObject(pageView, stage, { page: page, palette: palette || HubPalettes.day })
            verify(view)
            if (!options.idle)
                tryCompare(page.feed, "phase", 2)
            return { view: view, page: page }
        }

        function shoot(view, name) {
            viewFrames.rendered(view, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelPageView-" + name + ".png")
        }

        function tabButtons(view) {
            var row = findChild(view, "channel-subtabs")
            var buttons = []
            for (var i = 0; i < row.children.length; ++i) {
                var child = row.children[i]
                if (child.objectName.indexOf("channel-subtab-") === 0 && child.visible)
                    buttons.push(child)
            }
            return buttons
        }

        function names(buttons) {
            return buttons.map(function(button) { return button.Accessible.name })
        }

        function clickCentre(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function test_theTabsFollowTheRoleAndTheDashboardPolicy_data() {
            var all = ["Overview", "Agenda", "Calls", "Tasks", "Chat", "Dashboard", "Reports", "Settings"]
            var closed = ["Overview", "Agenda", "Calls", "Tasks", "Chat", "Reports", "Settings"]
            return [
                { tag: "owner, policy none", role: "owner", policy: "none", tabs: all },
                { tag: "admin, policy none", role: "admin", policy: "none", tabs: all },
                { tag: "member, policy none", role: "member", policy: "none", tabs: closed },
                { tag: "member, policy all", role: "member", policy: "all", tabs: all },
                { tag: "member, empty policy", role: "member", policy: "", tabs: all },
                { tag: "member, policy None", role: "member", policy: "None", tabs: all },
                { tag: "not among the members", role: "", policy: "none", tabs: closed },
            ]
        }
        function test_theTabsFollowTheRoleAndTheDashboardPolicy(data) {
            var members = [["u-ben", "owner"]]
            if (data.role.length > 0)
                members.push(["u-ana", data.role])
            var made = make({ members: members, policy: data.policy })
            var buttons = tabButtons(made.view)
            compare(names(buttons), data.tabs)
            // Overview is where a page starts, and only it is selected.
            for (var i = 0; i < buttons.length; ++i)
                compare(buttons[i].Accessible.selected, i === 0, buttons[i].Accessible.name)
            compare(findChild(made.view, "channel-subtab-bar").Accessible.name, "Channel sub-tabs")
        }

        function test_aClickSelectsItsTabAndEnteringTheChatFromAnotherMarksItSeen() {
            var made = make({ members: [["u-ana", "owner"]] })
            var chat = findChild(made.view, "channel-subtab-notes")
            clickCentre(chat)
            compare(made.page.subTab, "notes")
            verify(chat.Accessible.selected)
            verify(!findChild(made.view, "channel-subtab-overview").Accessible.selected)
            // Each tab is a capsule 24 high, its text 18 points in from either side.
            compare(chat.height, 24)
            var title = findChild(chat, "segment-title")
            compare(title.x, 18)
            compare(title.color, Qt.color("white"))
            clickCentre(findChild(made.view, "channel-subtab-tasks"))
            compare(made.page.subTab, "tasks")
            clickCentre(findChild(made.view, "channel-subtab-settings"))
            compare(made.page.subTab, "settings")
        }

        function markings() {
            return channelPageFixtures.calls.filter(function(call) { return call === "markSeen" }).length
        }
        // Only entering the chat from another tab marks it seen, by its tab or by "Open Chat";
        // the welcome card's buttons leave the card where it is.
        function test_onlyEnteringTheChatFromAnotherTabMarksItSeen_data() {
            return [
                { tag: "the overview to the chat", from: "overview", press: "channel-subtab-notes", tab: "notes", marks: 1 },
                { tag: "tasks to the chat", from: "tasks", press: "channel-subtab-notes", tab: "notes", marks: 1 },
                { tag: "the chat to tasks", from: "notes", press: "channel-subtab-tasks", tab: "tasks", marks: 0 },
                { tag: "the chat's tab while the chat shows", from: "notes", press: "channel-subtab-notes", tab: "notes", marks: 0 },
                { tag: "Open Chat from the agenda", welcome: true, from: "agenda", press: "channel-welcome-chat", tab: "notes", marks: 1 },
                { tag: "Open Chat while the chat shows", welcome: true, from: "notes", press: "channel-welcome-chat", tab: "notes", marks: 0 },
                { tag: "Open Calls from the chat", welcome: true, from: "notes", press: "channel-welcome-calls", tab: "calls", marks: 0 },
                { tag: "Schedule a meeting from the chat", welcome: true, from: "notes", press: "channel-welcome-agenda", tab: "agenda", marks: 0 },
            ]
        }
        function test_onlyEnteringTheChatFromAnotherTabMarksItSeen(data) {
            var made = make({ members: [["u-ana", "owner"]], welcome: data.welcome === true })
            made.page.subTab = data.from
            var before = data.from === "notes" ? 1 : 0
            tryVerify(function() { return markings() === before }, 2000, "the start marks " + before)
            wait(50)
            compare(markings(), before)
            clickCentre(findChild(made.view, data.press))
            compare(made.page.subTab, data.tab)
            if (data.marks > 0)
                tryVerify(function() { return markings() === before + data.marks }, 2000)
            wait(100)
            compare(markings(), before + data.marks)
            compare(made.page.showWelcome, data.welcome === true, "the steps leave the card")
        }

        function test_theContentFollowsTheTabWithTheRulesAppliedAgain_data() {
            return [
                { tag: "member on a closed dashboard", role: "member", policy: "none", tab: "dashboard", content: "chat" },
                { tag: "member on an open dashboard", role: "member", policy: "", tab: "dashboard", content: "dashboard" },
                { tag: "member on settings", role: "member", policy: "all", tab: "settings", content: "settings" },
                { tag: "admin on settings", role: "admin", policy: "none", tab: "settings", content: "settings" },
                { tag: "owner on a closed dashboard", role: "owner", policy: "none", tab: "dashboard", content: "dashboard" },
                { tag: "the chat", role: "member", policy: "none", tab: "notes", content: "chat" },
                { tag: "the agenda", role: "member", policy: "none", tab: "agenda", content: "agenda" },
            ]
        }
        function test_theContentFollowsTheTabWithTheRulesAppliedAgain(data) {
            var made = make({ members: [["u-ana", data.role]], policy: data.policy })
            made.page.subTab = data.tab
            var content = findChild(made.view, "channel-content")
            compare(content.kind, data.content)
            verify(content.item)
            // A hidden tab's button is not shown selected.
            var selected = tabButtons(made.view).filter(function(button) { return button.Accessible.selected })
            compare(selected.length, data.content === "chat" && data.tab !== "notes" ? 0 : 1)
        }

        // The Calls tab shows the calls of the page's own model, loads them on appearance, and
        // its "Schedule one" opens the agenda.
        function test_theCallsTabShowsThePagesCallsAndSchedulesOnTheAgenda() {
            var made = make({ members: [["u-ana", "owner"]] })
            made.page.subTab = "calls"
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null && content.item.objectName === "channel-calls-view" })
            compare(content.item.calls, made.view.shell.callsModel)
            tryCompare(content.item.calls, "hasLoaded", true, 5000)
            var schedule = findChild(content.item, "channel-calls-schedule-one")
            tryVerify(function() { return schedule !== null && schedule.visible })
            clickCentre(schedule)
            compare(made.page.subTab, "agenda")
        }

        function test_theSettingsTabShowsThePagesSettingsReadOnlyToAPlainMember_data() {
            return [
                { tag: "owner", role: "owner", manages: true, night: false },
                { tag: "admin", role: "admin", manages: true, night: true },
                { tag: "member", role: "member", manages: false, night: false },
                { tag: "member at night", role: "member", manages: false, night: true },
            ]
        }
        function test_theSettingsTabShowsThePagesSettingsReadOnlyToAPlainMember(data) {
            var palette = data.night ? HubPalettes.night : HubPalettes.day
            backdrop.color = palette.pageWash
            var made = make({ members: [["u-ben", "owner"], ["u-ana", data.role]], policy: "all" }, palette)
            clickCentre(findChild(made.view, "channel-subtab-settings"))
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null && content.item.objectName === "channel-settings" })
            compare(content.item.settings, made.view.shell.settingsModel)
            tryCompare(content.item.settings, "hasLoaded", true, 5000)
            compare(content.item.settings.canManage, data.manages)
            compare(content.item.section, "members")
            var shown = findChild(content.item, "channel-member-u-ana")
            verify(shown)
            compare(shown.Accessible.name, "ana@example.com, " + (data.role === "owner" ? "Owner" : data.role === "admin" ? "Admin" : "Member"))
            shoot(made.view, "settings-" + data.role + (data.night ? "-night" : "-day"))
            clickCentre(findChild(content.item, "channel-settings-rail-dangerZone"))
            var rename = findChild(content.item, "channel-rename-field")
            verify(rename)
            compare(rename.readOnly, !data.manages)
            compare(findChild(content.item, "channel-delete-open").enabled, data.role === "owner", "only an owner deletes")
            clickCentre(findChild(content.item, "channel-settings-rail-invites"))
            compare(findChild(content.item, "channel-invite-email").enabled, data.manages)
            // Leaving the tab and coming back keeps the model and its section's state.
            var model = content.item.settings
            clickCentre(findChild(made.view, "channel-subtab-notes"))
            clickCentre(findChild(made.view, "channel-subtab-settings"))
            tryVerify(function() { return content.item !== null && content.item.objectName === "channel-settings" })
            compare(content.item.settings, model)
        }

        function test_theAgendaTabShowsTheWeekOverThePagesAgenda() {
            var made = make({ members: [["u-ana", "owner"]] })
            made.page.subTab = "agenda"
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null })
            compare(content.item.agenda, made.view.shell.agendaModel)
            verify(findChild(content.item, "agenda-new-meeting"))
        }

        function test_theTasksAndReportsTabsShowTheirViewsOnThePagesModels() {
            var made = make({ members: [["u-ana", "owner"]] })
            clickCentre(findChild(made.view, "channel-subtab-tasks"))
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null && content.kind === "tasks" })
            var pane = findChild(content.item, "channel-tasks-pane")
            verify(pane)
            compare(pane.pane, made.page.tasks.tasksPane)
            // The sheet's host makes nothing while no task is open.
            compare(findChild(content.item, "channel-task-sheet-host").item, null)
            clickCentre(findChild(made.view, "channel-subtab-reports"))
            tryVerify(function() { return content.kind === "reports" && content.item !== null })
            var reports = findChild(content.item, "channel-reports-view") || content.item
            compare(reports.objectName, "channel-reports-view")
            compare(reports.reports, made.view.shell.reportsModel)
        }

        function test_theChatTabShowsTheChatOverThePage() {
            var made = make({ members: [["u-ana", "owner"]] })
            made.page.subTab = "notes"
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null })
            compare(findChild(content.item, "chat-caption").text, "CHAT")
            compare(content.item.page, made.page)
        }

        // The chat's composer takes the keyboard when the chat tab comes on screen, as it does
        // when the page opens on it; Tab goes round the page in reading order, top to bottom and
        // left to right on a line, the composer last.
        function test_theChatsComposerTakesTheKeyboardAndTabFollowsReadingOrder_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_theChatsComposerTakesTheKeyboardAndTabFollowsReadingOrder(data) {
            backdrop.color = data.palette.pageWash
            var made = make({ members: [["u-ana", "owner"]] }, data.palette)
            clickCentre(findChild(made.view, "channel-subtab-notes"))
            var content = findChild(made.view, "channel-content")
            tryVerify(function() { return content.item !== null && findChild(content.item, "channel-chat-composer") })
            var composer = findChild(content.item, "channel-chat-composer")
            tryVerify(function() { return composer.activeFocus }, 2000, "the composer has the keyboard")
            compare(made.view.initialFocus, composer)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            compare(made.page.chat.messageDraft, "hi", "typed straight into the composer")
            shoot(made.view, "chat-composer-focused-" + data.tag)
            // Away to the calls and back: the composer has it again.
            clickCentre(findChild(made.view, "channel-subtab-calls"))
            clickCentre(findChild(made.view, "channel-subtab-notes"))
            tryVerify(function() { return findChild(content.item, "channel-chat-composer").activeFocus }, 2000)

            var stops = ViewTabs.stops(stage.Window.window, made.view, findChild(made.view, "channel-add-member-field"),
                                       function() { keyClick(Qt.Key_Tab) })
            verify(stops.length >= 10, "the header, the tabs, the chat: " + stops.length)
            ViewTabs.verifyReadingOrder(stops, test)
            compare(stops[stops.length - 1].name, "channel-chat-composer", "the composer ends the round")
        }

        function test_theOverviewTabIsMarkedWhileTheSharedPageHasUnsavedEdits() {
            var made = make({ members: [["u-ana", "member"]] })
            var overview = findChild(made.view, "channel-subtab-overview")
            clickCentre(findChild(made.view, "channel-subtab-agenda"))
            made.view.shell.overviewModel.draft = "half a thought"
            compare(findChild(overview, "segment-title").text, "Overview \u2022")
            compare(overview.Accessible.name, "Overview, unsaved changes")
            verify(!overview.Accessible.selected)
            made.view.shell.overviewModel.draft = ""
            compare(findChild(overview, "segment-title").text, "Overview")
            compare(overview.Accessible.name, "Overview")
        }

        function test_theHeaderNamesTheChannelAndDrawsAtMostEightMembers() {
            var members = [["u-ana", "owner"]]
            for (var i = 1; i < 9; ++i)
                members.push(["u-m" + i, "member"])
            var made = make({ members: members, emails: { "u-m1": "ben.ortiz@example.com" } })
            compare(findChild(made.view, "channel-title").text, "design")
            compare(findChild(made.view, "channel-title-row").Accessible.name, "Channel design")
            var strip = findChild(made.view, "channel-members")
            verify(strip.visible)
            compare(strip.Accessible.name, "9 members")
            verify(!findChild(made.view, "channel-members-empty").visible)
            var drawn = 0
            for (var j = 0; j < strip.children.length; ++j)
                drawn += strip.children[j].objectName.indexOf("channel-member-") === 0 ? 1 : 0
            compare(drawn, 8)
            var own = findChild(made.view, "channel-member-u-ana")
            verify(own.emphasised)
            compare(findChild(own, "avatar-initials").color, Qt.color("white"))
            var ben = findChild(made.view, "channel-member-u-m1")
            verify(!ben.emphasised)
            compare(findChild(ben, "avatar-initials").text, "BO")
            compare(ben.tooltip, "ben.ortiz@example.com")
            compare(findChild(made.view, "channel-member-u-m2").tooltip, "u-m2")
            // Each avatar overlaps the one before by 6 points.
            compare(ben.x - own.x, 20)
            compare(own.width, 26)
            verify(findChild(made.view, "channel-member-u-m8") === null, "the ninth is not drawn")
            shoot(made.view, "header-nine-members-day")
        }

        function test_withoutMembersItIsJustYouAndALongNameStaysOnOneLine() {
            var longName = "a-very-long-channel-name-that-goes-on-and-on-and-on-past-the-edge-of-the-page-for-sure"
            var made = make({ members: [], name: longName })
            verify(findChild(made.view, "channel-members-empty").visible)
            compare(findChild(made.view, "channel-members-empty").text, "Just you so far.")
            verify(!findChild(made.view, "channel-members").visible)
            var title = findChild(made.view, "channel-title")
            compare(title.lineCount, 1)
            verify(title.truncated)
            compare(findChild(made.view, "channel-title-row").Accessible.name, "Channel " + longName)
        }

        function test_addingAMemberByEmail_data() {
            return [
                { tag: "a new member", email: "  cara@example.com ", profile: "u-cara", field: "", error: "", added: true },
                { tag: "already a member", email: "ben@example.com", profile: "u-ben", field: "", error: "", added: false },
                { tag: "no account", email: "nobody@example.com", profile: "", field: "nobody@example.com",
                  error: "No voxlet account with that email yet.", added: false },
            ]
        }
        function test_addingAMemberByEmail(data) {
            var made = make({ members: [["u-ana", "owner"], ["u-ben", "member"]] })
            if (data.profile.length > 0)
                channelPageFixtures.addProfile(data.email.trim(), data.profile)
            var field = findChild(made.view, "channel-add-member-field")
            compare(field.Accessible.name, "Add member by email")
            compare(field.width, 190)
            compare(field.height, 30)
            compare(findChild(field, "field-placeholder").text, "Add member by email")
            var button = findChild(made.view, "channel-add-member")
            compare(button.Accessible.name, "Add member")
            channelPageFixtures.hold("lookupProfileByEmail", true)
            field.forceActiveFocus()
            for (var i = 0; i < data.email.length; ++i)
                keyClick(data.email[i])
            compare(made.page.memberForm.email, data.email)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !button.enabled })
            verify(made.page.memberForm.isAdding)
            // The field stays editable while the address is looked up.
            verify(!field.readOnly && field.enabled)
            channelPageFixtures.hold("lookupProfileByEmail", false)
            tryVerify(function() { return button.enabled })
            compare(field.text, data.field)
            verify(channelPageFixtures.calls.indexOf("lookupProfileByEmail:" + data.email.trim()) >= 0)
            compare(channelPageFixtures.calls.indexOf("addMember:" + data.profile) >= 0, data.added)
            var error = findChild(made.view, "channel-add-member-error")
            compare(error.visible, data.error.length > 0)
            compare(error.text, data.error)
            if (data.error.length > 0)
                compare(error.Accessible.name, "Add member error: " + data.error)
            compare(findChild(made.view, "channel-members").Accessible.name, (data.added ? 3 : 2) + " members")
            if (data.tag === "already a member")
                compare(findChild(made.view, "channel-member-u-ben").tooltip, "ben@example.com")
        }

        function test_aBlankAddressDoesNothing() {
            var made = make({ members: [["u-ana", "owner"]] })
            var field = findChild(made.view, "channel-add-member-field")
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            clickCentre(findChild(made.view, "channel-add-member"))
            wait(50)
            verify(!made.page.memberForm.isAdding)
            compare(channelPageFixtures.calls.filter(function(call) { return call.indexOf("lookup") === 0 }), [])
        }

        function test_theWelcomeCardOpensItsTabsAndGotItRemembersTheDismissal() {
            var made = make({ members: [["u-ana", "owner"]], welcome: true })
            var card = findChild(made.view, "channel-welcome")
            verify(card.visible)
            compare(card.Accessible.name, "Welcome to #design")
            compare(findChild(card, "channel-welcome-title").text, "Welcome to #design")
            compare(findChild(card, "channel-welcome-step-2").text, "Record during its window \u2014 the Jottle shows the channel ribbon")
            compare(findChild(card, "channel-welcome-step-1").text, "Schedule a meeting")
            // The content sits under the card, 16 points below it.
            var content = findChild(made.view, "channel-content")
            compare(content.y, card.y + card.height + 16)
            shoot(made.view, "welcome-day")
            var steps = [["channel-welcome-agenda", "Schedule a meeting", "agenda"], ["channel-welcome-calls", "Open Calls", "calls"],
                         ["channel-welcome-chat", "Open Chat", "notes"]]
            for (var i = 0; i < steps.length; ++i) {
                var button = findChild(card, steps[i][0])
                compare(button.Accessible.name, steps[i][1])
                compare(button.height, 24)
                clickCentre(button)
                compare(made.page.subTab, steps[i][2])
                verify(card.visible, "the card stays")
            }
            verify(findChild(made.view, "channel-subtab-notes").Accessible.selected)
            var gotIt = findChild(card, "channel-welcome-got-it")
            compare(gotIt.Accessible.name, "Got it")
            compare(gotIt.height, 26)
            clickCentre(gotIt)
            verify(!card.visible)
            compare(channelPageFixtures.setting("channel.welcomed.c1"), "1")
            compare(content.y, findChild(made.view, "channel-subtab-bar").y + findChild(made.view, "channel-subtab-bar").height + 16)
            made.page.feed.reload()
            tryCompare(made.page.feed, "phase", 2)
            verify(!card.visible, "a reload does not bring it back")
        }

        function test_screenshotsByDayAndNightAtBothSizes_data() {
            return [
                { tag: "day-1200", palette: HubPalettes.day, width: 1200, height: 820 },
                { tag: "night-1200", palette: HubPalettes.night, width: 1200, height: 820 },
                { tag: "day-1080", palette: HubPalettes.day, width: 1080, height: 740 },
                { tag: "night-1080", palette: HubPalettes.night, width: 1080, height: 740 },
            ]
        }
        function test_screenshotsByDayAndNightAtBothSizes(data) {
            stage.width = data.width
            stage.height = data.height
            backdrop.color = data.palette.pageWash
            var made = make({ members: [["u-ana", "owner"], ["u-ben", "member"], ["u-cara", "admin"]],
                              emails: { "u-ben": "ben@example.com", "u-cara": "cara.lu@example.com" },
                              welcome: true, policy: "all" }, data.palette)
            made.view.shell.overviewModel.draft = "x"
            var bar = findChild(made.view, "channel-subtab-bar")
            verify(bar.x + bar.width <= made.view.width)
            shoot(made.view, data.tag)
        }

        function test_overviewShowsTheSharedPageOfThePagesOwnModel() {
            var made = make({ members: [["u-ana", "owner"]] })
            var content = findChild(made.view, "channel-content")
            compare(content.kind, "overview")
            compare(content.item.overview, made.view.shell.overviewModel)
            tryVerify(function() { return findChild(content.item, "channel-overview-use-template") !== null })
            // Leaving the tab and coming back shows the same model, loaded once.
            clickCentre(findChild(made.view, "channel-subtab-calls"))
            clickCentre(findChild(made.view, "channel-subtab-overview"))
            compare(findChild(made.view, "channel-content").item.overview, made.view.shell.overviewModel)
            compare(channelPageFixtures.calls.filter(function(call) { return call === "getPage" }).length, 1)
        }
    }
}
