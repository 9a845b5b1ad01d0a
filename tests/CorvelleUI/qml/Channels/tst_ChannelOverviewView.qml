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
        id: shellMaker
        ChannelPageShell {}
    }
    Component {
        id: overviewView
        ChannelOverviewView {
            x: 28
            y: 24
            width: stage.width - 56
            height: stage.height - 48
        }
    }

    TestCase {
        name: "ChannelOverviewView"
        when: windowShown

        function init() {
            channelPageFixtures.reset()
            stage.width = 1200
            stage.height = 820
            backdrop.color = HubPalettes.day.pageWash
        }

        // A page over the fixture's service, the server's page set first (none for `content`
        // undefined), and its overview shown.
        function make(content, updatedAt, palette) {
            var page = channelPageFixtures.makePage({ members: [["u-ana", "owner"], ["u-ben", "member"]],
                emails: { "u-ben": "ben@example.com" } })
            if (content !== undefined)
                channelPageFixtures.setServerPage(content, "u-ben", updatedAt || "2026-12-19T23:59:00Z")
            var shell = createTemporaryObject(shellMaker, stage, { page: page })
            var overview = shell.overviewModel
            verify(overview)
            var view = createTemporaryObject(overviewView, stage, { overview: overview, palette: palette || HubPalettes.day })
            verify(view)
            tryCompare(overview, "phase", 2)
            return { view: view, overview: overview, page: page }
        }

        function shoot(view, name) {
            viewFrames.rendered(view, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelOverviewView-" + name + ".png")
        }

        function clickCentre(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function pick(view, name) {
            var found = findChild(view, name)
            verify(found, name)
            return found
        }

        function test_aChannelWithoutAPageOffersTheTemplateOrABlankStart() {
            var made = make()
            compare(pick(made.view, "channel-overview-prompt").text, "Tell the team what this channel is for.")
            var template = pick(made.view, "channel-overview-use-template")
            compare(template.Accessible.name, "Use template")
            compare(template.height, 32)
            var blank = pick(made.view, "channel-overview-start-blank")
            compare(blank.Accessible.name, "Start blank")
            compare(blank.height, 32)
            compare(findChild(made.view, "channel-overview-save"), null)
            compare(findChild(made.view, "channel-overview-mode"), null)
            compare(findChild(made.view, "channel-overview-edited-by"), null)
            shoot(made.view, "starter-day")
        }

        function test_theTemplateOpensTheFocusedEditorWithSaveOffUntilTheFirstEdit() {
            var made = make()
            clickCentre(pick(made.view, "channel-overview-use-template"))
            var editor = pick(made.view, "channel-overview-editor")
            compare(editor.Accessible.name, "Overview editor")
            verify(editor.text.indexOf("# Welcome to #design\n\n## What this space is for") === 0)
            tryVerify(function() { return editor.activeFocus })
            var save = pick(made.view, "channel-overview-save")
            verify(!save.enabled)
            compare(made.page.overviewDirty, false)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            verify(save.enabled)
            // The page's Overview tab is marked from the model's report.
            compare(made.page.overviewDirty, true)
        }

        function test_aBlankStartTypesIntoAnEmptyFocusedEditor() {
            var made = make()
            clickCentre(pick(made.view, "channel-overview-start-blank"))
            var editor = pick(made.view, "channel-overview-editor")
            compare(editor.text, "")
            tryVerify(function() { return editor.activeFocus })
            var save = pick(made.view, "channel-overview-save")
            verify(!save.enabled)
            keyClick(Qt.Key_A)
            verify(save.enabled)
            compare(made.overview.draft, "a")
        }

        function test_anExistingPageShowsInPreviewWithItsEditorsLine() {
            var made = make("# Plans\n\nShip **it**.", "2026-12-19T23:59:00Z")
            var line = pick(made.view, "channel-overview-edited-by")
            verify(line.text.indexOf("Edited by ben \u00B7 ") === 0, line.text)
            compare(line.Accessible.name, line.text)
            pick(made.view, "channel-overview-rendered")
            compare(findChild(made.view, "channel-overview-editor"), null)
            var mode = pick(made.view, "channel-overview-mode")
            compare(mode.Accessible.name, "Overview mode")
            var write = pick(made.view, "channel-overview-mode-write")
            var preview = pick(made.view, "channel-overview-mode-preview")
            verify(preview.Accessible.selected)
            verify(!write.Accessible.selected)
            shoot(made.view, "preview-day")
        }

        // The first drawn run holding a link, under `item`.
        function linkedText(item) {
            if (item.linkCenter !== undefined && item.displayText !== undefined && item.linkAt !== undefined) {
                var centre = item.linkCenter(0)
                if (centre.x > 0 || centre.y > 0)
                    return item
            }
            for (var i = 0; i < item.children.length; ++i) {
                var found = linkedText(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function test_aTeammatesLinkOpensNothingUntilItsRealHostWasShown() {
            for (const night of [false, true]) {
                var palette = night ? HubPalettes.night : HubPalettes.day
                backdrop.color = palette.pageWash
                var made = make("See [https://docs.example/plan](https://other.example/login) first.",
                    "2026-12-19T23:59:00Z", palette)
                var rendered = pick(made.view, "channel-overview-rendered")
                var styled = linkedText(rendered)
                verify(styled, "a drawn link")
                compare(styled.displayText, "See https://docs.example/plan first.")
                var centre = styled.linkCenter(0)
                mouseClick(styled, centre.x, centre.y)
                var links = made.view.memberLinks
                tryCompare(links, "asking", true)
                compare(links.pendingHost, "other.example")
                var card = pick(made.view, "member-link-confirmation")
                verify(card.visible)
                compare(pick(made.view, "member-link-host").text, "Open a link to other.example?")
                compare(pick(made.view, "member-link-address").text, "https://other.example/login")
                compare(pick(made.view, "member-link-open").Accessible.name, "Open other.example")
                shoot(made.view, "link-question-" + (night ? "night" : "day"))
                mouseClick(pick(made.view, "member-link-cancel"))
                tryCompare(links, "asking", false)
                verify(!card.visible)
            }
        }

        function test_writeAndPreviewKeepTheDraftAndThePreviewShowsTheUnsavedText() {
            var made = make("first", "2026-12-19T23:59:00Z")
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            compare(made.overview.mode, "write")
            var editor = pick(made.view, "channel-overview-editor")
            editor.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Exclam)
            clickCentre(pick(made.view, "channel-overview-mode-preview"))
            compare(made.overview.mode, "preview")
            compare(pick(made.view, "channel-overview-rendered").text, "first!")
            verify(pick(made.view, "channel-overview-save").enabled)
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            compare(pick(made.view, "channel-overview-editor").text, "first!")
        }

        function test_ctrlSSavesOnlyWhileSaveIsOn() {
            var made = make("first", "2026-12-19T23:59:00Z")
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            var editor = pick(made.view, "channel-overview-editor")
            editor.forceActiveFocus()
            keyClick(Qt.Key_S, Qt.ControlModifier)
            wait(50)
            verify(channelPageFixtures.calls.indexOf("upsertPage:first") < 0, "nothing to save")
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryVerify(function() { return channelPageFixtures.calls.indexOf("upsertPage:first2") >= 0 })
            tryCompare(made.overview.saving, "isSaving", false)
            compare(channelPageFixtures.serverPageContent(), "first2")
            verify(!pick(made.view, "channel-overview-save").enabled)
            compare(made.page.overviewDirty, false)
            tryVerify(function() { return pick(made.view, "channel-overview-edited-by").text === "Edited by ana \u00B7 just now" })
        }

        function test_aTeammatesSaveMeanwhileBringsTheBannerAndReloadTakesTheirPage() {
            var made = make("first", "2026-12-19T23:59:00Z", HubPalettes.night)
            backdrop.color = HubPalettes.night.pageWash
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            var editor = pick(made.view, "channel-overview-editor")
            editor.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_M)
            channelPageFixtures.setServerPage("theirs", "u-ben", "2026-12-20T00:01:00Z")
            clickCentre(pick(made.view, "channel-overview-save"))
            var banner = pick(made.view, "channel-overview-conflict")
            tryVerify(function() { return banner.visible })
            compare(banner.Accessible.name, "Someone edited meanwhile \u2014 reload before saving. Reload")
            compare(made.overview.draft, "firstm")
            verify(channelPageFixtures.calls.indexOf("upsertPage:firstm") < 0)
            shoot(made.view, "conflict-night")
            var reload = pick(made.view, "channel-overview-reload")
            compare(reload.Accessible.name, "Reload")
            clickCentre(reload)
            tryVerify(function() { return !banner.visible })
            compare(made.overview.draft, "theirs")
            compare(pick(made.view, "channel-overview-editor").text, "theirs")
            verify(!pick(made.view, "channel-overview-save").enabled)
        }

        function test_aFailedSaveShowsItsErrorUnderTheLineAndKeepsTheDraft() {
            var made = make("first", "2026-12-19T23:59:00Z")
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            var editor = pick(made.view, "channel-overview-editor")
            editor.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Z)
            channelPageFixtures.fail("upsertPage", "boom")
            clickCentre(pick(made.view, "channel-overview-save"))
            var error = pick(made.view, "channel-overview-save-error")
            tryVerify(function() { return error.visible })
            compare(error.text, "Something went wrong \u2014 please try again.")
            compare(error.Accessible.name, "Save error: Something went wrong \u2014 please try again.")
            // Under the line once the card has laid itself out again around the new line.
            var editedBy = pick(made.view, "channel-overview-edited-by")
            tryVerify(function() { return error.y > editedBy.y }, 2000, "the error is under the line")
            verify(pick(made.view, "channel-overview-save").enabled)
            compare(editor.text, "firstz")
        }

        function test_aFailedLoadOffersARetryThatLoadsThePage() {
            var page = channelPageFixtures.makePage({ members: [["u-ana", "owner"]] })
            channelPageFixtures.fail("getPage", "network")
            var shell = createTemporaryObject(shellMaker, stage, { page: page })
            var view = createTemporaryObject(overviewView, stage, { overview: shell.overviewModel })
            tryCompare(shell.overviewModel, "phase", 3)
            var text = pick(view, "channel-overview-failed")
            compare(text.text, "Couldn't load the page.")
            var retry = pick(view, "channel-overview-retry")
            compare(retry.Accessible.name, "Retry loading the page")
            compare(retry.height, 28)
            shoot(view, "failed-day")
            channelPageFixtures.fail("getPage", "")
            channelPageFixtures.setServerPage("back again", "u-ana", "2026-12-19T23:00:00Z")
            clickCentre(retry)
            tryCompare(shell.overviewModel, "phase", 2)
            compare(pick(view, "channel-overview-rendered").text, "back again")
        }

        function test_comingBackToTheTabDoesNotLoadAgain() {
            var made = make("first", "2026-12-19T23:59:00Z")
            var loads = channelPageFixtures.calls.filter(function(call) { return call === "getPage" }).length
            compare(loads, 1)
            var again = createTemporaryObject(overviewView, stage, { overview: made.overview })
            verify(again)
            compare(channelPageFixtures.calls.filter(function(call) { return call === "getPage" }).length, 1)
        }

        // A page of thousands of blocks draws its first 300, the last saying the rest is left
        // out; the editor still holds the whole page.
        function test_aLongPageDrawsNoMoreThanItsBlockLimit() {
            var parts = []
            for (var i = 0; i < 2000; ++i)
                parts.push("| Step " + i + " |\n|---|\n| done |")
            var page = parts.join("\n\n")
            var made = make(page, "2026-12-19T23:59:00Z")
            var rendered = pick(made.view, "channel-overview-rendered")
            compare(rendered.blockCount, 300)
            var flick = rendered.parent.parent
            tryVerify(function() { return flick.contentHeight > 300 * 40 }, 5000, "" + flick.contentHeight)
            flick.contentY = flick.contentHeight - flick.height
            shoot(made.view, "block-limit-day")
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            compare(pick(made.view, "channel-overview-editor").text, page)
        }

        function test_pageTextWithMarkupAndControlsShowsAsTyped() {
            var typed = "<b>bold</b> & \u05E9\u05DC\u05D5\u05DD \u0007 end"
            var made = make(typed, "2026-12-19T23:59:00Z")
            clickCentre(pick(made.view, "channel-overview-mode-write"))
            compare(pick(made.view, "channel-overview-editor").text, typed)
            compare(pick(made.view, "channel-overview-editor").textFormat, TextEdit.PlainText)
        }
    }
}
