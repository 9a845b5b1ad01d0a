import QtQuick
import QtTest
import CorvelleUI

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
        id: callsView
        ChannelCallsView {
            anchors.fill: parent
            anchors.margins: 16
        }
    }

    TestCase {
        name: "ChannelCallsView"
        when: windowShown

        function cleanup() {
            channelCallsFixtures.reset()
        }
        function make(content, role, dark, settle) {
            var model = channelCallsFixtures.makeCalls(content, role || "member")
            var palette = dark === true ? HubPalettes.night : HubPalettes.day
            wash.color = palette.pageWash
            var view = createTemporaryObject(callsView, stage, { calls: model, palette: palette })
            verify(view)
            if (settle !== false)
                channelCallsFixtures.settle()
            viewFrames.rendered(view)
            return { view: view, model: model }
        }
        // The first item under `root` (an Item or a sheet) for which `test` holds.
        function find(root, test) {
            if (!root)
                return null
            if (test(root))
                return root
            var kids = []
            if (root.contentItem !== undefined && root.opened !== undefined) {
                kids.push(root.contentItem)
            } else {
                for (var c = 0; root.children && c < root.children.length; ++c)
                    kids.push(root.children[c])
                // Menus and sheets sit among an item's resources.
                for (var r = 0; root.resources && r < root.resources.length; ++r)
                    kids.push(root.resources[r])
            }
            for (var i = 0; i < kids.length; ++i) {
                var found = find(kids[i], test)
                if (found)
                    return found
            }
            return null
        }
        function child(root, name) {
            var found = find(root, function(item) { return item.objectName === name })
            verify(found, name)
            return found
        }
        // An item that shows once a menu or sheet has laid it out.
        function shown(root, name) {
            var found = null
            tryVerify(function() {
                found = find(root, function(item) { return item.objectName === name })
                return found !== null && isShown(found)
            }, 3000, name)
            return found
        }
        function none(root, name) {
            var found = find(root, function(item) { return item.objectName === name })
            return found === null || !isShown(found)
        }
        function named(root, label) {
            var found = find(root, function(item) {
                if (item.visible === undefined || !item.visible)
                    return false
                return item.text === label || item.Accessible.name === label
            })
            verify(found, label)
            return found
        }
        function arr(list) {
            var out = []
            for (var i = 0; i < list.length; ++i)
                out.push(list[i])
            return out
        }
        function isShown(item) {
            for (var it = item; it; it = it.parent) {
                if (!it.visible)
                    return false
            }
            return true
        }
        function click(item) {
            verify(isShown(item), item.objectName)
            mouseClick(item, item.width / 2, item.height / 2)
        }
        function shoot(made, name) {
            viewFrames.rendered(made.view)
            wait(50)
            grabImage(stage).save(screenshotFolder + "/ChannelCallsView-" + name + ".png")
        }
        function time(iso) {
            return Qt.formatDateTime(new Date(iso), "h:mm AP")
        }
        function start(iso) {
            return Qt.formatDateTime(new Date(iso), "MMM d") + " \u00b7 " + time(iso)
        }
        function cards(made) {
            var list = made.view.list
            var ids = []
            for (var i = 0; i < list.count; ++i)
                ids.push(made.model.cards.valueAt(i, "sessionID"))
            return ids
        }
        function openCall(made, id) {
            click(child(made.view, "channel-call-row-" + id))
            tryVerify(function() { return made.view.detailSheet.opened })
        }

        // The empty tab explains itself, shows the faded example and leads to the agenda.
        function test_theEmptyTabShowsTheExampleAndSchedulesOne_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_theEmptyTabShowsTheExampleAndSchedulesOne(data) {
            var made = make("empty", "member", data.dark)
            compare(made.model.hasLoaded, true)
            compare(channelCallsFixtures.takeCalls().filter(c => c === "listSessions").length, 1)
            verify(isShown(child(made.view, "channel-calls-empty")))
            named(made.view, "Calls shared here become the team's memory.")
            named(made.view, "Record during a scheduled meeting \u2014 the call lands here, woven.")
            var example = child(made.view, "channel-call-example")
            compare(example.Accessible.name, "1:1 with Sam \u00b7 \ud83e\udd1d \u00b7 2 sides, example")
            compare(example.opacity, 0.55)
            verify(example.width <= 320)
            var schedule = child(made.view, "channel-calls-schedule-one")
            compare(schedule.Accessible.name, "Schedule one")
            compare(schedule.height, 32)
            click(schedule)
            compare(channelCallsFixtures.schedules(), 1)
            // Back on screen after a load that worked: no second load.
            made.view.visible = false
            made.view.visible = true
            channelCallsFixtures.settle()
            compare(channelCallsFixtures.takeCalls().length, 0)
            shoot(made, "empty-" + data.tag)
        }

        // While the first load runs the tab keeps its empty state; the replies bring the list.
        function test_aLoadInFlightShowsTheEmptyStateThenTheCards_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_aLoadInFlightShowsTheEmptyStateThenTheCards(data) {
            var made = make("list", "member", data.dark, false)
            compare(made.model.phase, 1)
            verify(isShown(child(made.view, "channel-calls-empty")))
            shoot(made, "loading-" + data.tag)
            channelCallsFixtures.settle()
            compare(made.model.phase, 2)
            compare(cards(made), ["s1", "s2", "s3", "s4"])
            shoot(made, "list-" + data.tag)
        }

        function test_aFailedLoadOffersRetryWhichListsTheCallsAgain_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_aFailedLoadOffersRetryWhichListsTheCallsAgain(data) {
            var made = make("list", "member", data.dark, false)
            channelCallsFixtures.fail("listSessions")
            channelCallsFixtures.settle()
            compare(made.model.phase, 3)
            compare(made.model.hasLoaded, false)
            compare(child(made.view, "channel-calls-failed").text, "Couldn't load calls.")
            shoot(made, "error-" + data.tag)
            channelCallsFixtures.heal()
            click(named(made.view, "Retry loading calls"))
            channelCallsFixtures.settle()
            compare(made.model.phase, 2)
            compare(cards(made), ["s1", "s2", "s3", "s4"])
            // The refresh always loads again, and a failure hides the list without clearing it.
            channelCallsFixtures.fail("listSessions")
            click(child(made.view, "channel-calls-refresh"))
            channelCallsFixtures.settle()
            verify(isShown(child(made.view, "channel-calls-failed")))
            compare(made.model.cards.count, 4)
        }

        // Each card: its chip, status, start, badge, avatars, side count, actions and summary.
        function test_eachCardShowsItsCallAsTheUserMayActOnIt_data() {
            var analysed = "Analyzed \u00b7 " + time("2024-03-04T15:40:00Z")
            return [
                { tag: "analysed private call", role: "member", id: "s1", type: "Sales", status: analysed,
                  start: start("2024-03-04T15:05:00Z"), privateCall: true, avatars: 2, sides: "2 sides",
                  action: "reanalyze", title: "Reanalyze", menu: true },
                { tag: "call of a type without emoji", role: "member", id: "s2", type: "Standup", status: "Not analyzed",
                  start: start("2024-03-04T09:00:00Z"), privateCall: false, avatars: 1, sides: "1 side",
                  action: "analyze", title: "Analyze now", menu: true },
                { tag: "untyped call of another member", role: "member", id: "s3", type: "", status: "Not analyzed",
                  start: "", privateCall: false, avatars: 1, sides: "1 side", action: "", title: "", menu: false },
                { tag: "six sides", role: "member", id: "s4", type: "Sales", status: "Not analyzed",
                  start: start("2024-03-03T17:30:00Z"), privateCall: false, avatars: 4, sides: "6 sides",
                  action: "analyze", title: "Analyze now", menu: true },
                { tag: "outsider", role: "outsider", id: "s1", type: "Sales", status: analysed,
                  start: start("2024-03-04T15:05:00Z"), privateCall: true, avatars: 2, sides: "2 sides",
                  action: "", title: "", menu: false },
                { tag: "admin on another member's call", role: "admin", id: "s3", type: "", status: "Not analyzed",
                  start: "", privateCall: false, avatars: 1, sides: "1 side", action: "analyze", title: "Analyze now",
                  menu: true },
                // Nothing to analyse yet: no Analyze now, for its creator or an admin.
                { tag: "call nobody has shared", content: "unshared", role: "member", id: "s7", type: "Sales",
                  status: "Not analyzed", start: start("2024-03-04T14:00:00Z"), privateCall: true, avatars: 0,
                  sides: "0 sides", action: "", title: "", menu: true },
                { tag: "admin on a call nobody has shared", content: "unshared", role: "admin", id: "s7", type: "Sales",
                  status: "Not analyzed", start: start("2024-03-04T14:00:00Z"), privateCall: true, avatars: 0,
                  sides: "0 sides", action: "", title: "", menu: true },
                // An analysis of another day reads by its date as well as its time.
                { tag: "analysed weeks before today", content: "unshared", role: "member", id: "s8", type: "Standup",
                  status: "Analyzed \u00b7 " + start("2024-02-12T21:24:00Z"), start: start("2024-02-12T20:30:00Z"),
                  privateCall: true, avatars: 1, sides: "1 side", action: "reanalyze", title: "Reanalyze", menu: true },
            ]
        }
        function test_eachCardShowsItsCallAsTheUserMayActOnIt(data) {
            var made = make(data.content || "list", data.role)
            var card = child(made.view, "channel-call-card-" + data.id)
            compare(isShown(child(card, "channel-call-type-" + data.id)), data.type !== "")
            compare(isShown(child(card, "channel-call-plain-" + data.id)), data.type === "")
            compare(child(card, "channel-call-status-text-" + data.id).text, data.status)
            compare(child(card, "channel-call-start-" + data.id).text, data.start)
            compare(isShown(child(card, "channel-call-private-" + data.id)), data.privateCall)
            var avatars = child(card, "channel-call-avatars-" + data.id)
            compare(arr(avatars.children).filter(c => c.diameter === 20).length, data.avatars)
            compare(child(card, "channel-call-sides-" + data.id).text, data.sides)
            compare(isShown(child(card, "channel-call-actions-" + data.id)), data.menu)
            var row = child(card, "channel-call-row-" + data.id)
            var title = made.model.cards.valueAt(made.model.cards.rowOf(data.id), "title")
            compare(row.Accessible.name, "Call " + title + ", " + data.sides + (data.privateCall ? ", Private" : "")
                + ", " + data.status)
            if (data.menu)
                compare(child(card, "channel-call-actions-" + data.id).Accessible.name, "Call actions for " + title)
            if (data.action === "") {
                verify(none(card, "channel-call-" + data.id + "-analyze"))
                verify(none(card, "channel-call-" + data.id + "-reanalyze"))
            } else {
                var button = child(card, "channel-call-" + data.id + "-" + data.action)
                verify(isShown(button))
                compare(button.Accessible.name, data.title)
                compare(button.height, 24)
            }
        }

        // A call with no side yet and one analysed weeks ago, by day and by night.
        function test_aCallWithNoSideAndAnOldAnalysis_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_aCallWithNoSideAndAnOldAnalysis(data) {
            var made = make("unshared", "member", data.dark)
            compare(cards(made), ["s7", "s8"])
            verify(none(made.view, "channel-call-s7-analyze"))
            compare(child(made.view, "channel-call-status-text-s8").text,
                    "Analyzed \u00b7 " + start("2024-02-12T21:24:00Z"))
            shoot(made, "unshared-" + data.tag)
            // The same analysis read on its own day shows its time alone.
            channelCallsFixtures.setNow("2024-02-12T21:30:00Z")
            click(child(made.view, "channel-calls-refresh"))
            channelCallsFixtures.settle()
            compare(child(made.view, "channel-call-status-text-s8").text,
                    "Analyzed \u00b7 " + time("2024-02-12T21:24:00Z"))
        }

        // The signed-in user's avatar is the highlighted one.
        function test_theUsersOwnAvatarIsHighlighted() {
            var made = make("list", "member")
            var avatars = arr(child(made.view, "channel-call-avatars-s1").children).filter(c => c.diameter === 20)
            compare(avatars[0].initials, "AN")
            verify(avatars[0].emphasised)
            compare(avatars[1].initials, "BO")
            verify(!avatars[1].emphasised)
        }

        // Analyze now: the pill turns to analysing and the action goes until the analysis lands.
        function test_analyzeNowRunsAndTheCardReadsAnalyzed() {
            var made = make("list", "member")
            channelCallsFixtures.allowAnalysis()
            click(child(made.view, "channel-call-s2-analyze"))
            // Part way through the run: the pill says so and the action waits for the analysis.
            for (var i = 0; i < 10 && child(made.view, "channel-call-status-text-s2").text !== "Analyzing\u2026"; ++i)
                channelCallsFixtures.step()
            compare(child(made.view, "channel-call-status-text-s2").text, "Analyzing\u2026")
            verify(none(made.view, "channel-call-s2-analyze"))
            channelCallsFixtures.settle()
            compare(channelCallsFixtures.enrichRuns(), 1)
            verify(child(made.view, "channel-call-status-text-s2").text.indexOf("Analyzed") === 0)
            verify(isShown(child(made.view, "channel-call-s2-reanalyze")))
        }

        // Reanalyze: busy, disabled and still known by its identifier until the run ends.
        function test_reanalyzeIsBusyAndDisabledWhileItRuns_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_reanalyzeIsBusyAndDisabledWhileItRuns(data) {
            var made = make("list", "member", data.dark)
            channelCallsFixtures.allowAnalysis()
            var button = child(made.view, "channel-call-s1-reanalyze")
            click(button)
            button = child(made.view, "channel-call-s1-reanalyze")
            compare(button.Accessible.name, "Analyzing\u2026")
            verify(!button.enabled)
            verify(child(made.view, "channel-call-status-text-s1").text.indexOf("Analyzed") === 0)
            shoot(made, "card-busy-" + data.tag)
            channelCallsFixtures.settle()
            button = child(made.view, "channel-call-s1-reanalyze")
            compare(button.Accessible.name, "Reanalyze")
            verify(button.enabled)
        }

        function test_theTypeChipsFilterTheCards_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_theTypeChipsFilterTheCards(data) {
            var made = make("list", "member", data.dark)
            var filter = child(made.view, "channel-calls-filter")
            compare(filter.Accessible.name, "Filter calls by type")
            var all = child(made.view, "channel-calls-filter-all")
            var sales = child(made.view, "channel-calls-filter-t1")
            var standup = child(made.view, "channel-calls-filter-t2")
            verify(none(made.view, "channel-calls-filter-t3"))
            compare(all.Accessible.name, "Filter: All")
            compare(sales.Accessible.name, "Filter: Sales")
            verify(all.Accessible.checked)
            verify(!sales.Accessible.checked)
            click(sales)
            verify(sales.Accessible.checked)
            verify(!all.Accessible.checked)
            compare(child(sales, "chip-title").color, Qt.color("white"))
            compare(String(child(all, "chip-title").color), String(made.view.palette.textSecondary))
            compare(cards(made), ["s1", "s4"])
            shoot(made, "filtered-" + data.tag)
            click(standup)
            compare(cards(made), ["s2"])
            click(all)
            compare(cards(made), ["s1", "s2", "s3", "s4"])
            // A chosen type without calls says so under the chips.
            made.model.filter.choose("t3")
            viewFrames.rendered(made.view)
            compare(child(made.view, "channel-calls-filtered-empty").text, "No calls of this type.")
            verify(isShown(filter))
            shoot(made, "filtered-empty-" + data.tag)
        }

        // A card opens the sheet on its spinner; the sides bring the woven call.
        function test_aCardOpensTheWovenCallInTheSheet_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_aCardOpensTheWovenCallInTheSheet(data) {
            var made = make("list", "member", data.dark)
            openCall(made, "s1")
            var sheet = made.view.detailSheet
            compare(sheet.width, 560)
            compare(sheet.height, 680)
            compare(child(sheet, "channel-call-detail-title").text, "Weekly sync")
            var spinner = child(sheet, "channel-call-detail-loading")
            verify(isShown(spinner))
            compare(spinner.Accessible.name, "Loading call")
            shoot(made, "detail-loading-" + data.tag)
            channelCallsFixtures.settle()
            viewFrames.rendered(made.view)
            verify(!isShown(spinner))
            var expected = [["ana", "Morning everyone, shall we start?"], ["bo", "Yes, the rollout notes are ready."],
                            ["ana", "Great, let's ship the pilot on Friday."], ["bo", "I'll send them after this call."]]
            var list = child(sheet, "channel-call-detail")
            compare(list.count, expected.length)
            for (var i = 0; i < expected.length; ++i) {
                var line = child(sheet, "channel-call-line-" + i)
                compare(line.children[0].Accessible.name, expected[i][0] + ": " + expected[i][1])
            }
            // The user's own lines carry the royal tint, the others the neutral one.
            verify(Qt.colorEqual(child(sheet, "channel-call-line-0").children[0].color,
                GhostTheme.shade(made.view.palette.royal, data.dark ? 0.12 : 0.07)))
            verify(!Qt.colorEqual(child(sheet, "channel-call-line-1").children[0].color,
                child(sheet, "channel-call-line-0").children[0].color))
            // Any member's program may write the analysis: it says whose did.
            verify(isShown(child(sheet, "channel-call-analysis-author")))
            compare(child(sheet, "channel-call-analysis-author").Accessible.name, "Written by bo@example.com")
            compare(child(sheet, "channel-call-summary").text, "The team agreed to ship the pilot on Friday.")
            compare(child(sheet, "channel-call-note").text, "Bo owns the rollout notes.")
            compare(child(sheet, "channel-call-performance").text, "Clear agenda; the close ran five minutes over.")
            compare(child(sheet, "channel-call-side-u-a").Accessible.name, "ana@example.com")
            compare(child(sheet, "channel-call-side-u-b").Accessible.name, "bo@example.com")
            compare(child(sheet, "channel-call-side-u-c").Accessible.name, "cy@example.com, hasn't shared a side yet")
            verify(isShown(child(sheet, "channel-call-detail-private")))
            compare(child(sheet, "channel-call-detail-type").Accessible.name, "Type Sales")
            shoot(made, "detail-loaded-" + data.tag)
            click(child(sheet, "channel-call-detail-close"))
            compare(made.model.detail.open, false)
            tryVerify(function() { return !sheet.opened })
        }

        // Escape is the system dismissal and closes the call.
        function test_escapeClosesTheCall() {
            var made = make("list", "member")
            openCall(made, "s2")
            channelCallsFixtures.settle()
            keyClick(Qt.Key_Escape)
            tryCompare(made.model.detail, "open", false)
        }

        // In-person, new side and approximate timing, in that order.
        function test_theThreeBannersShowInTheirOrder_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_theThreeBannersShowInTheirOrder(data) {
            var made = make("inperson", "member", data.dark)
            openCall(made, "s5")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            var inPerson = child(sheet, "channel-call-inperson-banner")
            var approx = child(sheet, "channel-call-approx-banner")
            var newSide = child(sheet, "channel-call-newside-banner")
            verify(isShown(inPerson))
            verify(inPerson.Accessible.name.indexOf("In-person call \u2014 recorded by ") === 0)
            verify(isShown(approx))
            compare(approx.Accessible.name, "Timing approximate for some parts.")
            verify(!isShown(newSide))
            // Bo shares the side again from another device: the same words, a new recording.
            channelCallsFixtures.shareSide("s5", "u-b", "I joined late from the train.")
            channelCallsFixtures.settle()
            viewFrames.rendered(made.view)
            verify(isShown(newSide))
            compare(newSide.Accessible.name, "New side from bo")
            verify(isShown(inPerson), "in person")
            verify(isShown(approx), "approximate")
            verify(inPerson.y < newSide.y && newSide.y < approx.y, [inPerson.y, newSide.y, approx.y].join(" "))
            shoot(made, "banners-" + data.tag)
        }

        // An admin chooses who may read the analysis; a refusal is said in amber and undone.
        function test_anAdminChoosesWhoSeesTheAnalysis() {
            var made = make("list", "admin")
            openCall(made, "s1")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            var menu = child(sheet, "channel-call-visibility-menu")
            compare(menu.Accessible.name, "Who can see this analysis, Person + admins")
            verify(none(sheet, "channel-call-visibility-caption"))
            click(menu)
            var participants = shown(sheet, "channel-call-visibility-participants")
            compare(participants.text, "Participants only")
            click(participants)
            channelCallsFixtures.settle()
            compare(channelCallsFixtures.lastVisibilityChange(), "participants:")
            compare(menu.Accessible.name, "Who can see this analysis, Participants only")
            channelCallsFixtures.refuseVisibility(true)
            click(menu)
            var inherit = shown(sheet, "channel-call-visibility-inherit")
            click(inherit)
            channelCallsFixtures.settle()
            viewFrames.rendered(made.view)
            var error = child(sheet, "channel-call-visibility-error")
            verify(isShown(error))
            compare(error.text, "Couldn't update who can see this.")
            compare(String(error.color), String(made.view.amber))
            compare(error.Accessible.name, "Visibility error: Couldn't update who can see this.")
            compare(menu.Accessible.name, "Who can see this analysis, Participants only")
        }

        // Everyone else reads who may.
        function test_aMemberReadsWhoMaySeeTheAnalysis() {
            var made = make("list", "member")
            openCall(made, "s1")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            verify(none(sheet, "channel-call-visibility-menu"))
            compare(child(sheet, "channel-call-visibility-caption").Accessible.name,
                "Only bo and channel admins can see this analysis.")
            verify(isShown(child(sheet, "channel-call-reanalyze")))
        }

        // Custom people: the stored viewers ticked, Done stores the ticks; a refused Done stays.
        function test_theViewersPickerStoresItsTicksAndKeepsThemWhenRefused_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_theViewersPickerStoresItsTicksAndKeepsThemWhenRefused(data) {
            var made = make("list", "admin", data.dark)
            openCall(made, "s1")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            click(child(sheet, "channel-call-visibility-menu"))
            var custom = shown(sheet, "channel-call-visibility-custom")
            compare(custom.text, "Custom people\u2026")
            click(custom)
            tryVerify(function() { return sheet.picker !== null && sheet.picker.opened })
            var picker = sheet.picker
            compare(picker.width, 420)
            compare(picker.height, 460)
            var bo = child(picker, "channel-call-visibility-person-u-b")
            var ana = child(picker, "channel-call-visibility-person-u-a")
            verify(bo.Accessible.checked)
            verify(!ana.Accessible.checked)
            compare(ana.Accessible.name, "ana@example.com")
            click(ana)
            verify(ana.Accessible.checked)
            shoot(made, "picker-" + data.tag)
            channelCallsFixtures.refuseVisibility(true)
            click(child(picker, "channel-call-visibility-people-done"))
            channelCallsFixtures.settle()
            viewFrames.rendered(made.view)
            verify(picker.opened)
            var error = child(picker, "channel-call-visibility-people-error")
            compare(error.text, "Couldn't update who can see this.")
            verify(isShown(error))
            verify(ana.Accessible.checked && bo.Accessible.checked)
            shoot(made, "picker-refused-" + data.tag)
            channelCallsFixtures.refuseVisibility(false)
            click(child(picker, "channel-call-visibility-people-done"))
            channelCallsFixtures.settle()
            compare(channelCallsFixtures.lastVisibilityChange(), "custom:u-a,u-b")
            tryVerify(function() { return sheet.picker === null })
            compare(child(sheet, "channel-call-visibility-menu").Accessible.name,
                "Who can see this analysis, Custom people\u2026")
        }

        // Close leaves the picker without storing anything.
        function test_closingThePickerStoresNothing() {
            var made = make("list", "admin")
            openCall(made, "s1")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            click(child(sheet, "channel-call-visibility-menu"))
            var custom = shown(sheet, "channel-call-visibility-custom")
            click(custom)
            tryVerify(function() { return sheet.picker !== null && sheet.picker.opened })
            click(child(sheet.picker, "channel-call-visibility-person-u-c"))
            channelCallsFixtures.takeCalls()
            click(named(sheet.picker.contentItem, "Close"))
            tryVerify(function() { return sheet.picker === null })
            channelCallsFixtures.settle()
            compare(channelCallsFixtures.takeCalls().filter(c => c === "updateAnalysisVisibility").length, 0)
        }

        // The merge: targets of the call's UTC day first, the question, a refusal, Back, success.
        function test_mergingOneCallIntoAnother_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_mergingOneCallIntoAnother(data) {
            var made = make("list", "member", data.dark)
            var actions = child(made.view, "channel-call-actions-s2")
            click(actions)
            var item = shown(made.view, "channel-call-merge-s2")
            compare(item.text, "Merge into another session\u2026")
            click(item)
            var sheet = made.view.mergeSheet
            tryVerify(function() { return sheet.opened })
            compare(sheet.width, 460)
            compare(sheet.height, 460)
            compare(child(sheet, "channel-call-merge-heading").text, "Merge 'Morning standup' into\u2026")
            var targets = child(sheet, "channel-call-merge-targets")
            compare(targets.count, 2)
            compare(made.model.merge.targetRows.valueAt(0, "sessionID"), "s1")
            compare(made.model.merge.targetRows.valueAt(1, "sessionID"), "s4")
            compare(shown(sheet, "channel-call-merge-target-s1").Accessible.name, "Merge into Weekly sync")
            shoot(made, "merge-list-" + data.tag)
            click(child(sheet, "channel-call-merge-target-s1"))
            compare(child(sheet, "channel-call-merge-confirm").text,
                "Merge 'Morning standup' into 'Weekly sync'? Their sides become one call.")
            channelCallsFixtures.refuseMerge(true)
            var merge = child(sheet, "channel-call-merge-confirm-button")
            click(merge)
            verify(!merge.enabled)
            channelCallsFixtures.settle()
            viewFrames.rendered(made.view)
            verify(merge.enabled)
            var error = child(sheet, "channel-call-merge-error")
            compare(error.text, "Only the creator of both sessions or an admin can merge.")
            compare(error.Accessible.name, "Merge error: Only the creator of both sessions or an admin can merge.")
            shoot(made, "merge-refused-" + data.tag)
            click(child(sheet, "channel-call-merge-back"))
            verify(!isShown(error))
            verify(isShown(targets))
            channelCallsFixtures.refuseMerge(false)
            click(child(sheet, "channel-call-merge-target-s1"))
            click(child(sheet, "channel-call-merge-confirm-button"))
            channelCallsFixtures.settle()
            tryVerify(function() { return !sheet.opened })
            compare(made.model.merge.open, false)
            compare(cards(made), ["s1", "s3", "s4"])
        }

        // Backend texts are drawn as typed; a long title wraps and the card grows.
        function test_awkwardTextsShowAsTyped_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_awkwardTextsShowAsTyped(data) {
            var made = make("awkward", "member", data.dark)
            var title = child(made.view, "channel-call-title-s6")
            var typed = "<b>Bold</b> & \u05e9\u05dc\u05d5\u05dd \x01 " + "w".repeat(300)
            compare(title.text, typed)
            compare(title.textFormat, Text.PlainText)
            verify(title.lineCount > 1)
            verify(child(made.view, "channel-call-card-s6").height > title.height)
            verify(isShown(child(made.view, "channel-call-private-s6")))
            compare(child(made.view, "channel-call-status-text-s6").text, "Analyzed")
            shoot(made, "awkward-" + data.tag)
            openCall(made, "s6")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            compare(child(sheet, "channel-call-detail-title").text, typed)
            var summary = child(sheet, "channel-call-summary")
            compare(summary.textFormat, Text.PlainText)
            verify(summary.text.length > 0)
            verify(isShown(child(sheet, "channel-call-note-section")))
            compare(child(sheet, "channel-call-visibility-caption").Accessible.name,
                "Only specific people can see this analysis.")
            shoot(made, "awkward-detail-" + data.tag)
        }

        // The whole row takes the click, the blank space beside the title included.
        function test_theBlankSpaceOfARowOpensItsCall() {
            var made = make("list", "member")
            var row = child(made.view, "channel-call-row-s2")
            var title = child(made.view, "channel-call-title-s2")
            verify(title.contentWidth < row.width * 0.6)
            mouseClick(row, row.width * 0.75, title.y + title.height / 2)
            tryVerify(function() { return made.view.detailSheet.opened })
            compare(child(made.view.detailSheet, "channel-call-detail-title").text, "Morning standup")
        }

        // A call without an analysis: no sections of it, no controls; who has not shared is listed.
        function test_aCallWithoutAnalysisShowsNoAnalysisControls() {
            var made = make("list", "member")
            openCall(made, "s2")
            channelCallsFixtures.settle()
            var sheet = made.view.detailSheet
            verify(!isShown(child(sheet, "channel-call-summary-section")))
            verify(!isShown(child(sheet, "channel-call-performance-section")))
            verify(none(sheet, "channel-call-reanalyze"))
            verify(none(sheet, "channel-call-visibility-caption"))
            verify(!isShown(child(sheet, "channel-call-detail-private")))
            verify(!isShown(child(sheet, "channel-call-no-sides")))
            compare(child(sheet, "channel-call-side-u-b").Accessible.name, "bo@example.com, hasn't shared a side yet")
        }

        // A call with no other to join says so; Escape leaves the merge.
        function test_aCallWithNoOtherToJoinSaysSoAndEscapeLeaves() {
            var made = make("awkward", "admin")
            click(child(made.view, "channel-call-actions-s6"))
            click(shown(made.view, "channel-call-merge-s6"))
            var sheet = made.view.mergeSheet
            tryVerify(function() { return sheet.opened })
            verify(isShown(child(sheet, "channel-call-merge-none")))
            compare(child(sheet, "channel-call-merge-none").text, "No other calls to merge into.")
            verify(!isShown(child(sheet, "channel-call-merge-targets")))
            keyClick(Qt.Key_Escape)
            tryCompare(made.model.merge, "open", false)
        }

        // Cards the list lets go of when it grows shorter are kept for reuse, hidden: no call
        // beyond the list's reach is shown or read out.
        function test_cardsKeptForReuseAreHidden() {
            var made = make("many", "member")
            var list = made.view.list
            function shownSlots() {
                return arr(list.contentItem.children).filter(c => c.objectName === "" && c.height > 0 && c.visible)
            }
            var before = shownSlots().length
            stage.height = 300
            try {
                tryVerify(function() { return shownSlots().length < before }, 3000,
                    "cards beyond the shorter list are let go: " + before)
                var reach = list.contentY + list.height + list.cacheBuffer
                shownSlots().forEach(function(slot) {
                    verify(slot.y < reach, "a card kept off the list shows at " + slot.y + " past " + reach)
                })
            } finally {
                stage.height = 760
            }
        }

        // A thousand calls make only the cards on screen; the keyboard reaches the last one.
        function test_aThousandCallsStayLazyAndTheKeyboardReachesTheLast() {
            var made = make("many", "member")
            var list = made.view.list
            compare(list.count, 1000)
            var made0 = arr(list.contentItem.children).filter(c => c.objectName === "" && c.height > 0).length
            verify(made0 < 40, "delegates made: " + made0)
            list.forceActiveFocus()
            keyClick(Qt.Key_End)
            tryCompare(list, "currentIndex", 999)
            tryVerify(function() { return find(list, function(item) { return item.objectName === "channel-call-card-m999" }) !== null })
            verify(list.contentItem.children.length < 60)
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 998)
        }
    }
}
