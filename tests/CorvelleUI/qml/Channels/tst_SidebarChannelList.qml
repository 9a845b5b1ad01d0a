import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 200
    height: 520

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: block
        SidebarChannelList {
            x: 16
            y: 10
            width: 168
        }
    }

    TestCase {
        name: "SidebarChannelList"
        when: windowShown

        function init() {
            hubFixtures.reset()
            channelFixtures.reset()
            backdrop.color = HubPalettes.day.sidebarFill
        }

        function make(names, signedIn, palette) {
            var shell = hubFixtures.makeShell("home")
            var list = names === null ? null : channelFixtures.makeList(names)
            var view = createTemporaryObject(block, stage, {
                channels: list,
                shellModel: shell,
                account: channelFixtures.account(signedIn),
                palette: palette || HubPalettes.day,
            })
            verify(view)
            viewFrames.rendered(view)
            return { view: view, shell: shell, list: list }
        }

        function row(view, id) {
            var found = findChild(view, "channel-row-" + id)
            verify(found, id)
            return found
        }

        function shoot(view, name) {
            viewFrames.rendered(view)
            grabImage(stage).save(screenshotFolder + "/SidebarChannelList-" + name + ".png")
        }

        function test_signedOutOrWithoutAccountsOnlyTheSignInHintShowsAndLeadsToTheAccount_data() {
            return [{ tag: "signed out", names: ["design"], signedIn: false }, { tag: "accounts off", names: null, signedIn: true }]
        }
        function test_signedOutOrWithoutAccountsOnlyTheSignInHintShowsAndLeadsToTheAccount(data) {
            var made = make(data.names, data.signedIn)
            compare(findChild(made.view, "channels-header").text, "CHANNELS")
            var hint = findChild(made.view, "channels-sign-in")
            verify(hint.visible)
            compare(hint.Accessible.name, "Sign in to use channels")
            compare(hint.height, 32)
            verify(!findChild(made.view, "channels-rows").visible)
            verify(!findChild(made.view, "channels-new").visible)
            verify(!findChild(made.view, "channels-retry").visible)
            made.shell.selectChannel("c0")
            // The row's empty right part takes the click.
            mouseClick(hint, hint.width - 3, hint.height / 2)
            compare(made.shell.selectedChannelID, "")
            compare(made.shell.section, "settings")
            compare(made.shell.settingsSection, "account")
            compare(channelFixtures.created, [])
        }

        function test_rowsAreNamedSelectedAndOpenedFromTheirEmptyPart() {
            var made = make(["design", "launch"], true)
            var design = row(made.view, "c0")
            var launch = row(made.view, "c1")
            compare(design.Accessible.name, "Channel design")
            compare(launch.Accessible.name, "Channel launch")
            compare(design.height, 32)
            verify(!design.Accessible.selected)
            mouseClick(launch, launch.width - 4, launch.height / 2)
            compare(made.shell.selectedChannelID, "c1")
            compare(made.shell.section, "home")
            verify(launch.Accessible.selected)
            verify(!design.Accessible.selected)
            compare(findChild(launch, "channel-name").color.toString(), HubPalettes.day.textPrimary.toString())
            compare(findChild(design, "channel-name").color.toString(), HubPalettes.day.textSecondary.toString())
            mouseClick(launch, launch.width - 4, launch.height / 2)
            compare(made.shell.selectedChannelID, "c1")
        }

        function test_theBadgeShowsTheFullCountAndNamesIt_data() {
            return [{ tag: "none", count: 0 }, { tag: "one", count: 1 }, { tag: "many", count: 12345 }]
        }
        function test_theBadgeShowsTheFullCountAndNamesIt(data) {
            var made = make(["design"], true)
            channelFixtures.report(made.list, "c0", data.count)
            var badge = findChild(row(made.view, "c0"), "channel-badge-c0")
            verify(badge)
            compare(badge.visible, data.count > 0)
            if (data.count > 0) {
                compare(badge.Accessible.name, data.count + " unseen mentions")
                compare(badge.children[0].text, String(data.count))
                verify(badge.width >= badge.children[0].implicitWidth + 12)
                verify(badge.height >= 18)
            }
        }

        function test_aThousandChannelsScrollInsideTwoHundredPoints() {
            var names = []
            for (var i = 0; i < 1000; ++i)
                names.push("channel " + i)
            var made = make(names, true)
            var rows = findChild(made.view, "channels-rows")
            compare(rows.height, 200)
            verify(rows.contentHeight > 30000)
            var below = findChild(made.view, "channels-new")
            verify(below.visible)
            verify(below.mapToItem(made.view, 0, 0).y >= rows.mapToItem(made.view, 0, 0).y + 200)
            rows.positionViewAtEnd()
            viewFrames.rendered(made.view)
            verify(findChild(made.view, "channel-row-c999"))
        }

        function test_namesShowAsTypedAndLongOnesEndInAnEllipsis_data() {
            var longName = ""
            for (var i = 0; i < 300; ++i)
                longName += String.fromCharCode(97 + i % 26)
            return [
                { tag: "markup", name: "<b>x</b>&y", elided: false },
                { tag: "right to left", name: "שלום עולם", elided: false },
                { tag: "control characters", name: "a\u0007b\u001bc", elided: false },
                { tag: "300 characters", name: longName, elided: true },
            ]
        }
        function test_namesShowAsTypedAndLongOnesEndInAnEllipsis(data) {
            var made = make([data.name], true)
            channelFixtures.report(made.list, "c0", 3)
            var name = findChild(row(made.view, "c0"), "channel-name")
            compare(name.text, data.name)
            compare(name.textFormat, Text.PlainText)
            compare(name.truncated, data.elided)
            compare(name.lineCount, 1)
            verify(findChild(row(made.view, "c0"), "channel-badge-c0").visible)
            compare(row(made.view, "c0").Accessible.name, "Channel " + data.name)
        }

        function test_returnCreatesTheChannelAsTheLastRowAndEscapeDoesNothing() {
            var made = make(["design"], true)
            var open = findChild(made.view, "channels-new")
            compare(open.Accessible.name, "New channel")
            mouseClick(open, open.width - 4, open.height / 2)
            var form = findChild(made.view, "channels-form")
            verify(form.visible)
            var field = findChild(made.view, "channels-name-field")
            verify(!field.activeFocus, "opening the form takes no focus")
            compare(field.Accessible.name, "New channel name")
            compare(findChild(made.view, "channels-create").Accessible.name, "Create channel")
            compare(findChild(made.view, "channels-cancel").Accessible.name, "Cancel new channel")
            mouseClick(field)
            verify(field.activeFocus)
            keyClick(Qt.Key_Escape)
            verify(form.visible, "Escape keeps the form")
            // A blank name creates nothing.
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            wait(50)
            compare(channelFixtures.created, [])
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_P)
            keyClick(Qt.Key_S)
            compare(made.list.newChannelName, " ops")
            keyClick(Qt.Key_Return)
            tryCompare(made.list, "isPresentingNewChannel", false)
            compare(channelFixtures.created, ["ops"])
            var rows = findChild(made.view, "channels-rows")
            compare(rows.count, 2)
            // The list lays out its new row on its next polish.
            tryVerify(function() { return findChild(made.view, "channel-row-new-ops") !== null })
            var added = row(made.view, "new-ops")
            compare(added.Accessible.name, "Channel ops")
            verify(added.y > row(made.view, "c0").y)
            compare(made.shell.selectedChannelID, "", "the new channel is not opened")
            mouseClick(findChild(made.view, "channels-new"))
            compare(findChild(made.view, "channels-name-field").text, "")
        }

        function test_aFailedCreationShowsItsTextInAmberAndKeepsTheName_data() {
            return [
                { tag: "other error", how: "other", text: "Something went wrong — please try again." },
                { tag: "channel error", how: "network", text: "Can't reach the server — check your internet." },
            ]
        }
        function test_aFailedCreationShowsItsTextInAmberAndKeepsTheName(data) {
            var made = make(["design"], true)
            channelFixtures.failCreations(data.how)
            made.list.isPresentingNewChannel = true
            made.list.newChannelName = "ops"
            mouseClick(findChild(made.view, "channels-create"))
            var error = findChild(made.view, "channels-create-error")
            tryVerify(function() { return error.visible })
            compare(error.text, data.text)
            compare(error.color.toString(), Qt.rgba(0.85, 0.55, 0.28, 1).toString())
            compare(findChild(made.view, "channels-name-field").text, "ops")
            shoot(made.view, "error-" + data.how + "-day")
            mouseClick(findChild(made.view, "channels-cancel"))
            verify(!findChild(made.view, "channels-form").visible)
            mouseClick(findChild(made.view, "channels-new"))
            compare(findChild(made.view, "channels-create-error").text, data.text)
            compare(findChild(made.view, "channels-name-field").text, "ops")
        }

        function test_aFailedLoadShowsOnlyTheRetryRow() {
            var made = make(["design"], true)
            made.list.isPresentingNewChannel = true
            made.list.load()
            var retry = findChild(made.view, "channels-retry")
            tryVerify(function() { return retry.visible })
            compare(retry.Accessible.name, "Couldn't load — Retry")
            compare(retry.height, 30)
            verify(!findChild(made.view, "channels-rows").visible)
            verify(!findChild(made.view, "channels-form").visible)
            verify(!findChild(made.view, "channels-new").visible)
        }

        function test_eachStateDayAndNight_data() {
            return [{ tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night }]
        }
        function test_eachStateDayAndNight(data) {
            backdrop.color = data.palette.sidebarFill
            var out = make(["design"], false, data.palette)
            shoot(out.view, "signed-out-" + data.tag)
            out.view.destroy()
            var listed = make(["design", "launch", "a very long channel name that will not fit"], true, data.palette)
            channelFixtures.report(listed.list, "c0", 1)
            channelFixtures.report(listed.list, "c2", 12345)
            listed.shell.selectChannel("c1")
            shoot(listed.view, "list-" + data.tag)
            listed.list.isPresentingNewChannel = true
            listed.list.newChannelName = "ops"
            shoot(listed.view, "form-" + data.tag)
            listed.list.load()
            tryVerify(function() { return findChild(listed.view, "channels-retry").visible })
            shoot(listed.view, "failed-" + data.tag)
        }
    }
}
