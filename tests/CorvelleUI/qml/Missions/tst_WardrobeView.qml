import QtQuick
import QtTest
import CorvelleUI

// The wardrobe page as drawn over its model: the stage with the coat on show and its try-on
// caption, the name row's edit (Return renames, Escape cancels, leaving the field keeps it
// open), the founding coat on its pedestal, the sections with their trailing accessories, the
// Equip button under the pointer; day and night at both window sizes.
Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: sceneComponent
        Item {
            property alias page: page
            property alias viewModel: page.viewModel
            property alias palette: page.palette
            width: stage.width
            height: stage.height
            AuroraBackground {
                anchors.fill: parent
                palette: page.palette
                reduceMotionOverride: true
            }
            WardrobeView {
                id: page
                x: 240
                width: parent.width - 240
                height: parent.height
                styles: roomFixtures.styles
                reduceMotionOverride: true
            }
        }
    }

    TestCase {
        name: "WardrobeView"
        when: windowShown

        function init() {
            stage.width = 1200
            stage.height = 820
        }

        function make(kind, palette) {
            var model = missionsFixtures.wardrobe(kind)
            var scene = createTemporaryObject(sceneComponent, stage,
                { viewModel: model, palette: palette || HubPalettes.day })
            verify(scene)
            tryVerify(function() { return model.sectionTitles.length > 0 })
            viewFrames.rendered(scene)
            return scene
        }

        function shown(scene, id) {
            var found = findChild(scene.page, "skin-" + id)
            var sections = scene.viewModel.sectionTitles
            for (var i = 0; i < sections.length; ++i) {
                var block = findChild(scene.page, "wardrobe-section-" + sections[i])
                var row = findChild(block, "skin-" + id)
                if (row && row.visible)
                    return row
            }
            return null
        }

        function test_aFreshWardrobeShowsTheCommonCoatAndTheNamelessGhost() {
            var scene = make("fresh")
            compare(findChild(scene.page, "wardrobe-stage-name").text, scene.viewModel.displayedSkinName)
            verify(!findChild(scene.page, "wardrobe-trying-on").visible)
            compare(findChild(scene.page, "wardrobe-name").text, "the ghost with no name (yet)")
            verify(findChild(scene.page, "wardrobe-name").font.italic)
            compare(findChild(scene.page, "wardrobe-name-row").Accessible.name,
                    "His name — the ghost with no name (yet). Click to name him.")
            verify(!findChild(scene.page, "wardrobe-pedestal").visible)
            var common = shown(scene, "skin_common")
            verify(common)
            compare(common.Accessible.name.indexOf(scene.viewModel.displayedSkinName + ", on him now — "), 0)
            // A secret coat hides its name and story.
            var secret = shown(scene, "secret_slot_0")
            verify(secret)
            compare(secret.Accessible.name, "???")
            grabImage(scene).save(screenshotFolder + "/WardrobeView-fresh-day-1200.png")
        }

        function test_tryingOnShowsTheCaptionAndEquipMakesItHis() {
            var scene = make("dressed")
            var scribe = shown(scene, "skin_scribe")
            verify(scribe)
            compare(findChild(scribe, "skin-equip").visible, false)
            mouseMove(scribe, scribe.width / 3, scribe.height / 2)
            tryVerify(function() { return findChild(scribe, "skin-equip").visible })
            mouseClick(scribe, scribe.width / 3, scribe.height / 2)
            compare(scene.viewModel.tryingOn, "skin_scribe")
            verify(findChild(scene.page, "wardrobe-trying-on").visible)
            verify(findChild(scribe, "skin-trying-on").visible)
            viewFrames.rendered(scene)
            grabImage(scene).save(screenshotFolder + "/WardrobeView-trying-on-day-1200.png")
            // A coat not owned cannot be tried on.
            var tailor = shown(scene, "skin_tailor")
            mouseClick(tailor, tailor.width / 3, tailor.height / 2)
            compare(scene.viewModel.tryingOn, "skin_scribe")

            var button = findChild(scribe, "skin-equip")
            compare(button.Accessible.name, "Equip " + scene.viewModel.displayedSkinName)
            mouseMove(scribe, scribe.width / 3, scribe.height / 2)
            mouseClick(button, button.width / 2, button.height / 2)
            tryCompare(scene.viewModel, "equippedID", "skin_scribe")
            compare(missionsFixtures.storedSkin(scene.viewModel), "skin_scribe")
            compare(missionsFixtures.equipped[missionsFixtures.equipped.length - 1], "skin_scribe")
            compare(scene.viewModel.tryingOn, "")
            verify(!findChild(scene.page, "wardrobe-trying-on").visible)
        }

        function test_theNameRowRenamesOnReturnAndCancelsOnEscape() {
            var scene = make("dressed")
            var row = findChild(scene.page, "wardrobe-name-row")
            compare(row.Accessible.name, "His name — Pip. Click to rename.")
            mouseClick(row, 40, row.height / 2)
            var field = findChild(scene.page, "wardrobe-name-field")
            verify(field.visible)
            compare(field.text, "Pip")
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keySequence("B")
            keySequence("o")
            keySequence("o")
            keyClick(Qt.Key_Escape)
            verify(!field.visible)
            compare(findChild(scene.page, "wardrobe-name").text, "Pip")

            mouseClick(row, 40, row.height / 2)
            tryVerify(function() { return field.activeFocus })
            compare(field.text, "Pip")
            // Leaving the field keeps it open with what was typed.
            field.text = "  <b>Boo</b> & פ  "
            scene.page.nameDraft = field.text
            mouseClick(findChild(scene.page, "wardrobe-stage"), 20, 200)
            verify(field.visible)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!field.visible)
            tryCompare(findChild(scene.page, "wardrobe-name"), "text", "<b>Boo</b> & פ")
        }

        function portraitOf(scene, skinID) {
            var stageCard = findChild(scene.page, "wardrobe-stage")
            var found = null
            var visit = function(item) {
                if (item.objectName === "wardrobe-portrait" && item.skinID === skinID)
                    found = item
                for (var i = 0; i < item.children.length; ++i)
                    visit(item.children[i])
            }
            visit(stageCard)
            return found
        }

        function test_theCoatOnShowFadesInUnlessMotionIsReduced() {
            var scene = make("dressed")
            scene.viewModel.tryOn("skin_scribe")
            tryVerify(function() { return portraitOf(scene, "skin_scribe") !== null })
            compare(portraitOf(scene, "skin_scribe").opacity, 1)
            // Motion allowed, though the system asks to reduce it: the next coat fades in.
            scene.page.systemReduceMotion = true
            scene.page.reduceMotionOverride = false
            scene.viewModel.tryOn("skin_marble")
            tryVerify(function() { return portraitOf(scene, "skin_marble") !== null })
            var fading = portraitOf(scene, "skin_marble")
            verify(fading.opacity < 1, "fading in: " + fading.opacity)
            tryCompare(fading, "opacity", 1, 3000)
        }

        function test_theFoundingCoatSitsOnItsPedestalOnly() {
            var scene = make("dressed")
            var pedestal = findChild(scene.page, "wardrobe-pedestal")
            verify(pedestal.visible)
            compare(scene.viewModel.foundingCard.id, "skin_marble")
            verify(!shown(scene, "skin_marble"))
            var tailor = shown(scene, "skin_tailor")
            compare(tailor.Accessible.name.indexOf(", 2/3 apps") > 0, true)
            verify(findChild(tailor, "skin-progress").visible)
        }

        function test_screenshotsByDayAndNight() {
            var palettes = [["day", HubPalettes.day], ["night", HubPalettes.night]]
            for (var p = 0; p < palettes.length; ++p) {
                var scene = make("dressed", palettes[p][1])
                var shots = [[1200, 820], [1080, 740]]
                for (var i = 0; i < shots.length; ++i) {
                    stage.width = shots[i][0]
                    stage.height = shots[i][1]
                    viewFrames.rendered(scene)
                    grabImage(scene).save(screenshotFolder + "/WardrobeView-dressed-" + palettes[p][0] + "-"
                                          + shots[i][0] + ".png")
                    // The stage card keeps its width; the right column narrows.
                    compare(findChild(scene.page, "wardrobe-stage").width, 360)
                }
                scene.destroy()
            }
        }
    }
}
