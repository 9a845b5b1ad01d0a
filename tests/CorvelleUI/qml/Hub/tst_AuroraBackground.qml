import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as Checks

Item {
    id: stage
    width: 800
    height: 500

    Component {
        id: aurora
        AuroraBackground { anchors.fill: parent }
    }
    Component {
        id: narrow
        AuroraBackground { width: 0; height: 300 }
    }

    // The backdrop's blend shader over two flat layers: a grey blob over a brown sky.
    Component {
        id: blendRig
        Item {
            id: rig
            property real screenBlend: 1
            width: 40
            height: 20
            Rectangle { id: under; anchors.fill: parent; color: Qt.rgba(0.5, 0.25, 0, 1) }
            Rectangle { id: over; anchors.fill: parent; color: Qt.rgba(0.5, 0.5, 0.5, 1) }
            ShaderEffectSource { id: underTexture; sourceItem: under; hideSource: true; visible: false }
            ShaderEffectSource { id: overTexture; sourceItem: over; hideSource: true; visible: false }
            ShaderEffect {
                anchors.fill: parent
                property variant sky: underTexture
                property variant blobs: overTexture
                property real screenBlend: rig.screenBlend
                fragmentShader: "qrc:/CorvelleUI/shaders/BlobBlend.frag.qsb"
            }
        }
    }

    TestCase {
        name: "AuroraBackground"
        when: windowShown

        function test_reduceMotionComesFromTheOverrideElseTheDesktop_data() {
            return [
                { tag: "override on, desktop off", override: true, system: false, reduce: true },
                { tag: "override off, desktop on", override: false, system: true, reduce: false },
                { tag: "no override, desktop on", override: null, system: true, reduce: true },
                { tag: "no override, desktop off", override: null, system: false, reduce: false },
            ]
        }
        function test_reduceMotionComesFromTheOverrideElseTheDesktop(data) {
            var view = createTemporaryObject(aurora, stage,
                { reduceMotionOverride: data.override, systemReduceMotion: data.system, palette: HubPalettes.night })
            viewFrames.rendered(view)
            compare(view.reduceMotion, data.reduce)
            compare(view.drifting, !data.reduce)
            var blob = findChild(view, "aurora-blob-1")
            verify(blob)
            if (data.reduce) {
                // At rest at its centre, at its own opacity.
                compare(blob.x, 0)
                compare(blob.y, 0)
                compare(blob.opacity, 1)
            } else {
                // The odd blob drifts the other way: from the right and above.
                tryVerify(function() { return blob.x !== 0 })
                compare(blob.amplitude, 0.03 * 800)
                compare(blob.period, 35000)
            }
            grabImage(view).save(screenshotFolder + "/AuroraBackground-" + (data.reduce ? "still" : "drifting") + ".png")
        }

        // Drawn on the processor, every frame of the drift would repaint the whole window.
        function test_drawnInSoftwareTheBlobsRestWhateverTheMotionSetting() {
            var view = createTemporaryObject(aurora, stage,
                { reduceMotionOverride: false, drawnInSoftware: true, palette: HubPalettes.night })
            viewFrames.rendered(view)
            compare(view.reduceMotion, false)
            compare(view.resting, true)
            compare(view.drifting, false)
            var blob = findChild(view, "aurora-blob-1")
            wait(200)
            compare(blob.x, 0)
            compare(blob.y, 0)
            compare(blob.opacity, 1)
        }

        function test_aLayerOfNoWidthDoesNotMoveButStillBreathes() {
            var view = createTemporaryObject(narrow, stage, { reduceMotionOverride: false })
            compare(view.drifting, true)
            var blob = findChild(view, "aurora-blob-0")
            compare(blob.amplitude, 0)
            compare(blob.x, 0)
            tryVerify(function() { return blob.opacity !== 0.98 / 1.02 }, 3000)
        }

        // Screen brightens the sky by what is left of its range, sky + blob × (1 − sky); normal
        // lays the opaque blob over it.
        function test_theBlendShaderScreensOrLaysTheBlobsOverTheSky_data() {
            return [
                { tag: "screen", screenBlend: 1, r: 191, g: 159, b: 128 },
                { tag: "normal", screenBlend: 0, r: 128, g: 128, b: 128 },
            ]
        }
        function test_theBlendShaderScreensOrLaysTheBlobsOverTheSky(data) {
            var rig = createTemporaryObject(blendRig, stage, { screenBlend: data.screenBlend })
            viewFrames.rendered(rig)
            var image = grabImage(rig)
            var pixel = image.pixel(20, 10)
            verify(Checks.near(pixel, data.r, data.g, data.b, 3), "got " + pixel)
        }

        function test_onlyThePaletteThatScreensItsBlobsDrawsThroughTheShader() {
            var view = createTemporaryObject(aurora, stage, { reduceMotionOverride: true, palette: HubPalettes.day })
            viewFrames.rendered(view)
            var blend = findChild(view, "aurora-blend")
            verify(blend)
            verify(!blend.visible)
            verify(findChild(view, "aurora-sky").visible)
            view.palette = HubPalettes.night
            viewFrames.rendered(view)
            verify(blend.visible)
            grabImage(view).save(screenshotFolder + "/AuroraBackground-night-screened.png")
        }

        function test_theDayPaletteHasOneBlobAndTheNightTwo() {
            var view = createTemporaryObject(aurora, stage, { reduceMotionOverride: true })
            verify(findChild(view, "aurora-blob-0"))
            verify(!findChild(view, "aurora-blob-1"))
            view.palette = HubPalettes.night
            verify(findChild(view, "aurora-blob-1"))
        }
    }
}
