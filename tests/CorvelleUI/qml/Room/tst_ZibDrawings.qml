import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as ViewChecks

// The companion's drawings for the hub's pages: the glyph in its two looks and as a silhouette,
// the animated portrait (what it costs on and off screen, under reduced motion, its accessible
// name) and the still small body.
Item {
    id: stage
    width: 600
    height: 400

    Component {
        id: glyphsComponent
        Rectangle {
            property alias plain: plain
            property alias marble: marble
            property alias shadow: shadow
            width: 420
            height: 160
            color: "#20304a"
            ZibGlyph { id: plain; x: 10; y: 10; width: 120; height: 130 }
            ZibGlyph { id: marble; x: 150; y: 10; width: 120; height: 130; marble: true }
            ZibGlyph { id: shadow; x: 290; y: 10; width: 120; height: 130; silhouette: "#ff0000" }
        }
    }

    Component {
        id: portraitComponent
        Rectangle {
            property alias portrait: portrait
            property alias mini: mini
            property alias miniMarble: miniMarble
            width: 420
            height: 340
            color: "white"
            ZibPortraitView {
                id: portrait
                width: 284
                height: 320
                styles: roomFixtures.styles
                skinID: "skin_scribe"
            }
            SkinMiniBody { id: mini; x: 300; y: 10; width: 34; height: 38; styles: roomFixtures.styles; skinID: "skin_frost" }
            SkinMiniBody { id: miniMarble; x: 350; y: 10; width: 34; height: 38; marble: true }
        }
    }

    TestCase {
        name: "ZibDrawings"
        when: windowShown

        function test_theMarbleLookIsTexturedWithABlueOutlineAndTheSilhouetteStaysFlat() {
            var scene = createTemporaryObject(glyphsComponent, stage)
            viewFrames.rendered(scene)
            var image = grabImage(scene)
            image.save(screenshotFolder + "/ZibGlyph-plain-marble-silhouette.png")
            var plainMark = findChild(scene.plain, "zib-glyph-mark")
            var marbleMark = findChild(scene.marble, "zib-glyph-mark")
            verify(!plainMark.textured)
            verify(marbleMark.textured, "the bundle's marble texture is drawn")
            verify(!findChild(scene.shadow, "zib-glyph-mark").visible)
            verify(findChild(scene.shadow, "zib-glyph-silhouette").visible)
            // The silhouette is one colour, eyes included.
            verify(ViewChecks.near(image.pixel(290 + 0.3475 * 120, 10 + 0.45 * 130), 255, 0, 0, 2))
            // The plain eye is ink; the marble body differs from the plain one.
            verify(ViewChecks.near(image.pixel(10 + 0.3475 * 120, 10 + 0.45 * 130), 0.16 * 255, 0.17 * 255, 0.25 * 255, 8))
            var plainBody = image.pixel(10 + 60, 10 + 0.8 * 130)
            var marbleBody = image.pixel(150 + 60, 10 + 0.8 * 130)
            verify(!ViewChecks.near(marbleBody, plainBody.r * 255, plainBody.g * 255, plainBody.b * 255, 3),
                   "the texture covers the marble body")
        }

        function test_thePortraitAnimatesOnScreenOnlyAndNamesItself() {
            var scene = createTemporaryObject(portraitComponent, stage)
            var portrait = scene.portrait
            compare(portrait.Accessible.name, "Zib, your ghost — alive and ready")
            verify(portrait.animating)
            var start = portrait.paintCount
            tryVerify(function() { return portrait.paintCount >= start + 4 }, 2000, "frames while visible")
            viewFrames.rendered(scene)
            grabImage(scene).save(screenshotFolder + "/ZibPortrait-scribe.png")

            portrait.visible = false
            verify(!portrait.animating)
            wait(50)
            var hidden = portrait.paintCount
            wait(300)
            compare(portrait.paintCount, hidden, "a portrait off screen paints nothing")

            portrait.visible = true
            verify(portrait.animating)
            portrait.reduceMotionOverride = true
            verify(portrait.reducedMotion)
            verify(!portrait.animating)
            wait(50)
            var still = portrait.paintCount
            wait(300)
            compare(portrait.paintCount, still, "a reduced portrait asks for no frames")
            portrait.characterState = { activity: "listening", mood: "heavy", moodIntensity: 0.5, audioLevel: 0.3 }
            tryVerify(function() { return portrait.paintCount === still + 1 }, 1000, "one paint for a new state")

            // The override wins over the desktop both ways; undefined follows the desktop.
            portrait.systemReduceMotion = true
            portrait.reduceMotionOverride = false
            verify(!portrait.reducedMotion)
            verify(portrait.animating)
            portrait.reduceMotionOverride = undefined
            verify(portrait.reducedMotion)
            verify(!portrait.animating)
        }

        function test_theSmallBodyIsStillAndDrawn() {
            var scene = createTemporaryObject(portraitComponent, stage)
            scene.portrait.visible = false
            viewFrames.rendered(scene)
            var image = grabImage(scene)
            var centre = image.pixel(300 + 17, 10 + 22)
            verify(!ViewChecks.near(centre, 255, 255, 255, 4), "the frost ghost is drawn")
            var marble = image.pixel(350 + 17, 10 + 22)
            verify(!ViewChecks.near(marble, 255, 255, 255, 4), "the marble ghost is drawn")
            verify(!ViewChecks.near(centre, marble.r * 255, marble.g * 255, marble.b * 255, 2), "in two looks")
        }
    }
}
