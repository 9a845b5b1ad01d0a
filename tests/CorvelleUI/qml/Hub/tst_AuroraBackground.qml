import QtQuick
import QtTest
import CorvelleUI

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
            waitForRendering(view)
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

        function test_aLayerOfNoWidthDoesNotMoveButStillBreathes() {
            var view = createTemporaryObject(narrow, stage, { reduceMotionOverride: false })
            compare(view.drifting, true)
            var blob = findChild(view, "aurora-blob-0")
            compare(blob.amplitude, 0)
            compare(blob.x, 0)
            tryVerify(function() { return blob.opacity !== 0.98 / 1.02 }, 3000)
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
