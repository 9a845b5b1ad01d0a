import QtQuick
import QtTest
import CorvelleUI

// The month page, the missions board and the wardrobe as the room's drill-in loads them: by
// their files, with the room's model, palette, the companion's name and the room's reduce-motion
// flag as the only properties given.
Item {
    id: stage
    width: 1000
    height: 760

    Loader {
        id: drillPage
        anchors.fill: parent
    }

    TestCase {
        name: "MissionsDrillIns"
        when: windowShown

        function cleanup() {
            drillPage.source = ""
        }

        function open(file, model) {
            drillPage.setSource("qrc:/CorvelleUI/Missions/" + file,
                                { model: model, palette: HubPalettes.night, ghostName: "Pip", reduceMotion: true })
            tryCompare(drillPage, "status", Loader.Ready)
            verify(drillPage.item)
            compare(drillPage.item.viewModel, model)
            return drillPage.item
        }

        function test_theMonthPageOpensWithTheRoomsModelAndItsMotionFlag() {
            var model = missionsFixtures.month("full")
            var page = open("MonthView.qml", model)
            tryCompare(model, "monthWords", 4394)
            verify(page.motionReduced)
            var count = findChild(page, "month-count")
            compare(count.counting, false)
            tryCompare(count, "text", "4,394")
        }

        function test_theBoardOpensWithTheRoomsModel() {
            var model = missionsFixtures.missions("walked")
            var page = open("MissionsBoardView.qml", model)
            tryCompare(model.trails, "length", 6)
            verify(findChild(page, "trail-comunidade"))
        }

        function test_theWardrobeOpensWithTheRoomsModel() {
            var model = missionsFixtures.wardrobe("dressed")
            var page = open("WardrobeView.qml", model)
            tryVerify(function() { return model.sectionTitles.length > 0 })
            verify(page.motionReduced)
            tryCompare(findChild(page, "wardrobe-name"), "text", "Pip")
        }
    }
}
