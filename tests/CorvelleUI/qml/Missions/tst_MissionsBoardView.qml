import QtQuick
import QtTest
import CorvelleUI

// The missions board as drawn over its model: trails in order with the side quests last and
// dimmed, nodes and lines, the pin that follows the pointer and the pinned mission, the row
// menu, the reward chips and the rows' spoken sentences; day and night at both window sizes.
Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: sceneComponent
        Item {
            id: scene
            property alias board: board
            property alias palette: board.palette
            property alias viewModel: board.viewModel
            width: stage.width
            height: stage.height
            AuroraBackground {
                anchors.fill: parent
                palette: board.palette
                reduceMotionOverride: true
            }
            MissionsBoardView {
                id: board
                x: 240
                width: parent.width - 240
                height: parent.height
                styles: roomFixtures.styles
            }
        }
    }

    TestCase {
        name: "MissionsBoardView"
        when: windowShown

        function init() {
            stage.width = 1200
            stage.height = 820
        }

        function make(kind, palette) {
            var model = missionsFixtures.missions(kind)
            var scene = createTemporaryObject(sceneComponent, stage,
                { viewModel: model, palette: palette || HubPalettes.day })
            verify(scene)
            tryCompare(model.missions, "count", 10)
            tryCompare(model.trails, "length", 6)
            viewFrames.rendered(scene)
            return scene
        }

        function row(scene, id) {
            // The row of the mission in its own trail's card (every card makes every row).
            var trails = ["primeiros_passos", "formatador", "reunioes", "memoria", "habito", "comunidade"]
            for (var t = 0; t < trails.length; ++t) {
                var block = findChild(scene.board, "trail-" + trails[t])
                var found = findChild(block, "mission-" + id)
                if (found && found.visible)
                    return found
            }
            return null
        }

        function test_theTrailsComeInOrderWithTheSideQuestsLastDimmedAndBadged() {
            var scene = make("fresh")
            var order = []
            var trails = scene.viewModel.trails
            for (var i = 0; i < trails.length; ++i)
                order.push(trails[i].title)
            compare(order, ["First steps", "The formatter", "Meetings", "Memory", "Habit", "Side quests"])
            var side = findChild(scene.board, "trail-comunidade")
            compare(side.Accessible.name, "Side quests")
            verify(findChild(side, "side-quest-badge").visible)
            compare(findChild(side, "trail-card").opacity, 0.82)
            verify(!findChild(findChild(scene.board, "trail-habito"), "side-quest-badge").visible)
            compare(findChild(findChild(scene.board, "trail-habito"), "trail-card").opacity, 1)
            // A trail of one mission shows no line; the first and last rows end the line at their node.
            var single = row(scene, "m_first_meeting")
            compare(findChild(single, "trail-line-up").opacity, 0)
            compare(findChild(single, "trail-line-down").opacity, 0)
            var first = row(scene, "m_first_dictation")
            compare(findChild(first, "trail-line-up").opacity, 0)
            compare(findChild(first, "trail-line-down").opacity, 1)
            verify(findChild(first, "node-fresh"))
            compare(String(findChild(row(scene, "m_join_discord"), "mission-title").color), String(HubPalettes.day.textSecondary))
            compare(String(findChild(row(scene, "m_hundred"), "mission-title").color), String(HubPalettes.day.textPrimary))
            grabImage(scene).save(screenshotFolder + "/MissionsBoardView-fresh-day-1200.png")
        }

        function test_theHoveredRowShowsThePinAndThePinnedOneKeepsIt() {
            var scene = make("walked")
            var tailor = row(scene, "m_three_apps")
            var steady = row(scene, "m_seven_days")
            var centurion = row(scene, "m_hundred")
            verify(findChild(tailor, "mission-pin").visible)
            compare(findChild(tailor, "mission-pin").Accessible.name, "Unpin The Tailor")
            verify(!findChild(steady, "mission-pin").visible)
            mouseMove(steady, steady.width / 2, steady.height / 2)
            tryVerify(function() { return findChild(steady, "mission-pin").visible })
            compare(findChild(steady, "mission-pin").Accessible.name, "Pin Steady hands")
            // Straight to the next row: the pin moves with the pointer.
            mouseMove(centurion, centurion.width / 2, 2)
            tryVerify(function() { return findChild(centurion, "mission-pin").visible })
            verify(!findChild(steady, "mission-pin").visible)
            // A complete mission never shows a pin, even under the pointer.
            var scribe = row(scene, "m_first_meeting")
            mouseMove(scribe, scribe.width / 2, scribe.height / 2)
            wait(50)
            verify(!findChild(scribe, "mission-pin").visible)
            verify(findChild(scribe, "mission-completed").visible)
            verify(findChild(scribe, "node-complete"))

            // Pinning another moves the pin; nothing moves place.
            mouseMove(steady, steady.width / 2, steady.height / 2)
            tryVerify(function() { return findChild(steady, "mission-pin").visible })
            var pin = findChild(steady, "mission-pin")
            mouseClick(pin, pin.width / 2, pin.height / 2)
            tryVerify(function() { return missionsFixtures.storedPinned(scene.viewModel, "m_seven_days") })
            verify(!missionsFixtures.storedPinned(scene.viewModel, "m_three_apps"))
            tryVerify(function() { return !findChild(row(scene, "m_three_apps"), "mission-pin").visible })
        }

        function test_rowsReadAsOneSentenceAndShowTheirProgressAndRewards() {
            var scene = make("walked")
            var tailor = row(scene, "m_three_apps")
            compare(tailor.Accessible.name,
                    "The Tailor — Dictate into 3 different apps., 2/3 apps, pinned, reward: The Tailor's coat")
            verify(findChild(tailor, "mission-progress").visible)
            verify(findChild(tailor, "node-started"))
            verify(findChild(tailor, "reward-silhouette").visible)
            verify(!findChild(tailor, "reward-figure").visible)
            compare(String(findChild(tailor, "reward-name").color), String(HubPalettes.day.textTertiary))
            var scribe = row(scene, "m_first_meeting")
            compare(scribe.Accessible.name, "The Scribe — Capture a meeting and get its summary., "
                    + "completed Mar 4, 2026, reward earned: Scribe")
            verify(findChild(scribe, "reward-figure").visible)
            compare(String(findChild(scribe, "reward-name").color), String(HubPalettes.day.textSecondary))
            // The fallback coat of the side quest, unknown to the catalogue.
            compare(findChild(row(scene, "m_bring_three"), "reward-name").text, "A new coat")
            verify(!findChild(row(scene, "m_join_discord"), "mission-reward").visible)
            // An unstarted mission has no status.
            var hundred = row(scene, "m_hundred")
            verify(!findChild(hundred, "mission-progress").visible)
            verify(!findChild(hundred, "mission-completed").visible)
        }

        function test_theRowMenuOffersPinOrUnpinAndNothingForACompleteMission() {
            var scene = make("walked")
            var steady = row(scene, "m_seven_days")
            mouseClick(steady, steady.width / 2, steady.height / 2, Qt.RightButton)
            var menu = findChild(steady, "mission-menu")
            tryCompare(menu, "opened", true)
            compare(menu.itemAt(0).text, "Pin this mission")
            menu.close()
            tryCompare(menu, "opened", false)
            var tailor = row(scene, "m_three_apps")
            mouseClick(tailor, tailor.width / 2, tailor.height / 2, Qt.RightButton)
            var tailorMenu = findChild(tailor, "mission-menu")
            tryCompare(tailorMenu, "opened", true)
            compare(tailorMenu.itemAt(0).text, "Unpin")
            tailorMenu.itemAt(0).triggered()
            tryVerify(function() { return !missionsFixtures.storedPinned(scene.viewModel, "m_three_apps") })
            tailorMenu.close()
            var scribe = row(scene, "m_first_meeting")
            mouseClick(scribe, scribe.width / 2, scribe.height / 2, Qt.RightButton)
            wait(50)
            verify(!findChild(scribe, "mission-menu").opened)
        }

        function test_screenshotsOfTheWalkedBoardByDayAndNight() {
            var palettes = [["day", HubPalettes.day], ["night", HubPalettes.night]]
            for (var p = 0; p < palettes.length; ++p) {
                var scene = make("walked", palettes[p][1])
                var shots = [[1200, 820], [1080, 740]]
                for (var i = 0; i < shots.length; ++i) {
                    stage.width = shots[i][0]
                    stage.height = shots[i][1]
                    viewFrames.rendered(scene)
                    grabImage(scene).save(screenshotFolder + "/MissionsBoardView-walked-" + palettes[p][0] + "-"
                                          + shots[i][0] + ".png")
                    var chip = findChild(row(scene, "m_three_apps"), "mission-reward")
                    verify(chip.mapToItem(scene, chip.width, 0).x <= scene.width - 28 + 0.5)
                }
                scene.destroy()
            }
        }
    }
}
