import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as Checks

Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: shellView
        HubShellView {
            anchors.fill: parent
            ghostName: "Pip"
            reduceMotion: true
            updateAvailable: hubFixtures.updateOffer
            links: hubFixtures.links
        }
    }

    TestCase {
        name: "HubShellView"
        when: windowShown

        readonly property var placeholders: [
            { section: "zibbo", title: "Zibbo" },
            { section: "home", title: "Room" },
            { section: "library", title: "Library" },
            { section: "notepad", title: "Notepad" },
            { section: "calls", title: "Calls" },
            { section: "dictionary", title: "Dictionary" },
            { section: "settings", title: "Settings" },
        ]

        function init() {
            hubFixtures.reset()
            stage.width = 1200
            stage.height = 820
        }

        function make(section, pageSection) {
            var model = hubFixtures.makeShell(section)
            var pages = hubFixtures.makePages(pageSection || "", Qt.resolvedUrl("pages/KeptPage.qml"))
            var view = createTemporaryObject(shellView, stage, { shellModel: model, pages: pages })
            verify(view)
            viewFrames.rendered(view)
            return { view: view, model: model, pages: pages }
        }

        function sidebarButton(view, section) {
            var button = findChild(view, "sidebar-" + section)
            verify(button, section)
            return button
        }

        function clickCentre(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function test_eachSectionShowsItsTitleOnThePlaceholderAndOnlyItsRowIsSelected_data() {
            return placeholders.map(function(row) { return { tag: row.section, section: row.section, title: row.title } })
        }
        function test_eachSectionShowsItsTitleOnThePlaceholderAndOnlyItsRowIsSelected(data) {
            var made = make("zibbo")
            var button = sidebarButton(made.view, data.section)
            compare(button.Accessible.name, data.title)
            // At the far right of the row, where the title draws nothing.
            mouseClick(button, button.width - 4, button.height / 2)
            compare(made.model.section, data.section)
            var page = findChild(made.view, "page-" + data.section)
            verify(page.visible)
            var header = findChild(page, "placeholder-header")
            verify(header, "placeholder")
            compare(findChild(header, "header-title").text, data.title)
            compare(findChild(header, "header-subtitle").text, "This page is on its way.")
            for (var i = 0; i < placeholders.length; ++i) {
                var other = placeholders[i].section
                compare(sidebarButton(made.view, other).Accessible.selected, other === data.section, other)
                if (other !== data.section)
                    verify(!findChild(made.view, "page-" + other).visible, other)
            }
        }

        function test_theModesPageIsTheShellsOwnWithTheGhostsName() {
            var made = make("home")
            clickCentre(sidebarButton(made.view, "modes"))
            var page = findChild(made.view, "page-modes")
            var header = findChild(page, "modes-header")
            compare(findChild(header, "header-title").text, "Your modes.")
            compare(findChild(header, "header-subtitle").text, "How Pip shapes what you say — per app, per moment.")
            verify(findChild(page, "modes-card"))
        }

        function test_aPageIsMadeOnItsFirstShowAndKeptWithItsScrollAndDraft() {
            var made = make("home", "library")
            compare(hubFixtures.modelsMade, 0)
            verify(findChild(made.view, "page-library").item === null)
            compare(hubFixtures.shownCount(made.pages, "home"), 1)

            clickCentre(sidebarButton(made.view, "library"))
            var page = findChild(made.view, "page-library").item
            verify(page)
            compare(hubFixtures.modelsMade, 1)
            compare(page.model.objectName, "model-0")
            compare(page.ghostName, "Pip")
            page.list.contentY = 900
            page.draft = "half a thought"
            compare(hubFixtures.shownCount(made.pages, "library"), 1)

            clickCentre(sidebarButton(made.view, "calls"))
            verify(!findChild(made.view, "page-library").visible)
            clickCentre(sidebarButton(made.view, "library"))
            compare(findChild(made.view, "page-library").item, page)
            compare(page.list.contentY, 900)
            compare(page.draft, "half a thought")
            compare(hubFixtures.modelsMade, 1)
            // The on-screen action runs at each return.
            compare(hubFixtures.shownCount(made.pages, "library"), 2)
            compare(hubFixtures.shownCount(made.pages, "calls"), 1)
        }

        // The hub's window asks before it lets its pages go: a made page's own typed text keeps
        // them, shown or not.
        function test_aPageHoldingTypedTextKeepsTheShellsPagesAndNoneDoesNot() {
            var made = make("home", "library")
            verify(!made.view.holdsTypedText(), "no page made with text")
            clickCentre(sidebarButton(made.view, "library"))
            var page = findChild(made.view, "page-library").item
            verify(page)
            verify(!made.view.holdsTypedText())
            page.draft = "half a thought"
            verify(made.view.holdsTypedText())
            clickCentre(sidebarButton(made.view, "calls"))
            verify(made.view.holdsTypedText(), "kept off screen too")
            page.draft = ""
            verify(!made.view.holdsTypedText())
        }

        function test_closingAChannelShowsTheSectionAgainAndNoRowIsSelectedWhileOneIsOpen() {
            var made = make("calls")
            made.model.selectChannel("ch-1")
            compare(sidebarButton(made.view, "calls").Accessible.selected, false)
            clickCentre(sidebarButton(made.view, "calls"))
            compare(made.model.selectedChannelID, "")
            compare(sidebarButton(made.view, "calls").Accessible.selected, true)
            compare(hubFixtures.shownCount(made.pages, "calls"), 2)
        }

        function test_theContentKeepsItsWidthCentredRightOfTheSidebar() {
            stage.width = 1800
            var made = make("home")
            var content = findChild(made.view, "page-home").parent
            compare(content.width, 1180)
            var left = content.mapToItem(made.view, 0, 0).x
            compare(left - 218, 1800 - (left + 1180))
        }

        function test_theUpdatePillShowsOnlyWithAVersionAndAnAddress_data() {
            return [
                { tag: "both", version: "2.4.1", url: "https://site.example/get/2.4.1", shown: true },
                { tag: "version only", version: "2.4.1", url: "", shown: false },
                { tag: "address only", version: "", url: "https://site.example/get/2.4.1", shown: false },
            ]
        }
        function test_theUpdatePillShowsOnlyWithAVersionAndAnAddress(data) {
            var made = make("home")
            hubFixtures.offerUpdate(data.version, data.url)
            var pill = findChild(made.view, "sidebar-update-pill")
            compare(pill.visible, data.shown)
            if (!data.shown)
                return
            compare(pill.Accessible.name, "Update to voxlet 2.4.1")
            compare(pill.Accessible.description, "Opens site.example")
            // Its empty right part takes the click too.
            mouseClick(pill, pill.width - 3, pill.height / 2)
            compare(hubFixtures.opened, ["https://site.example/get/2.4.1"])
        }

        function test_aLongVersionStaysOnOneLineAndMarkupShowsAsTyped() {
            var version = "<b>1.0</b> & " + "9".repeat(290)
            var made = make("home")
            hubFixtures.offerUpdate(version, "https://site.example/get")
            var pill = findChild(made.view, "sidebar-update-pill")
            var line = findChild(pill, "update-pill-version")
            compare(line.text, version)
            compare(line.lineCount, 1)
            verify(line.truncated)
            compare(pill.Accessible.name, "Update to voxlet " + version)
        }

        function test_theSelectionAndWashFollowTheDesktopsDarkSetting() {
            var made = make("library")
            var wash = made.view.Window.window
            compare(wash.color, HubPalettes.day.pageWash)
            var panel = findChild(made.view, "sidebar")
            var spot = panel.mapToItem(made.view, panel.width / 2, panel.height - 80)
            var shots = [[1200, 820], [1080, 740]]
            for (var i = 0; i < shots.length; ++i) {
                stage.width = shots[i][0]; stage.height = shots[i][1]
                viewFrames.rendered(made.view)
                grabImage(made.view).save(screenshotFolder + "/HubShellView-day-" + shots[i][0] + ".png")
            }
            var day = grabImage(made.view).pixel(spot.x, spot.y)
            hubFixtures.systemDark = true
            compare(wash.color, HubPalettes.night.pageWash)
            var selection = findChild(sidebarButton(made.view, "library"), "sidebar-selection")
            verify(selection.visible)
            fuzzyCompare(selection.color.a, 0.22, 0.01)
            for (var j = 0; j < shots.length; ++j) {
                stage.width = shots[j][0]; stage.height = shots[j][1]
                viewFrames.rendered(made.view)
                grabImage(made.view).save(screenshotFolder + "/HubShellView-night-" + shots[j][0] + ".png")
            }
            // The sidebar's empty middle turns from a light fill to a dark one.
            var night = grabImage(made.view).pixel(spot.x, spot.y)
            verify(day.r + day.g + day.b > 2.2, "day " + day)
            verify(night.r + night.g + night.b < 1.0, "night " + night)
        }

        function test_theAuroraRestsWithReduceMotionAndDriftsWithout() {
            var made = make("home")
            var aurora = findChild(made.view, "shell-aurora")
            compare(aurora.reduceMotion, true)
            compare(aurora.drifting, false)
            made.view.reduceMotion = false
            compare(aurora.reduceMotion, false)
            compare(aurora.drifting, true)
            made.view.reduceMotion = null
            made.view.systemReduceMotion = true
            compare(aurora.reduceMotion, true)
        }
    }
}
