import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 400
    height: 200

    Component { id: chipView; CollapsedChipView { } }

    TestCase {
        name: "CollapsedChipView"
        when: windowShown

        function show(seconds, paused) {
            var view = createTemporaryObject(chipView, stage, { x: 20, y: 20, selection: liveSelections.make(seconds, paused) })
            viewFrames.rendered(view)
            return view
        }

        function test_theLabelShowsTheRecordingClock_data() {
            return [
                { tag: "a minute", seconds: 65, label: "REC 1:05" },
                { tag: "an hour", seconds: 3725, label: "REC 1:02:05" },
                { tag: "negative", seconds: -4, label: "REC 0:00" },
            ]
        }
        function test_theLabelShowsTheRecordingClock(data) {
            var view = show(data.seconds, false)
            compare(findChild(view, "chip-label").text, data.label)
            compare(view.Accessible.name, "Recording — click to expand")
            compare(view.Accessible.role, Accessible.Button)
            compare(view.width, 122)
            compare(view.height, 34)
        }

        function test_aPausedChipSaysPausedAndGivesTheTimeToAssistiveTechnology() {
            var view = show(720, true)
            compare(findChild(view, "chip-label").text, "PAUSED")
            compare(view.Accessible.name, "Recording paused at 12:00 — click to expand")
        }

        function test_theDotIsRedWhileRecordingAndFaintInkWhilePaused() {
            var view = show(65, false)
            var dot = findChild(view, "chip-dot")
            var centre = dot.mapToItem(view, dot.width / 2, dot.height / 2)
            var recording = grabImage(view)
            recording.save(screenshotFolder + "/CollapsedChipView-recording.png")
            verify(Checks.near(recording.pixel(centre.x, centre.y), 237, 48, 51, 12), "red dot")
            verify(findChild(view, "chip-label").width < 80, "the label fits its natural width")

            liveSelections.setPaused(view.selection, true)
            viewFrames.rendered(view)
            var paused = grabImage(view)
            paused.save(screenshotFolder + "/CollapsedChipView-paused.png")
            // Ink (0.16, 0.17, 0.25) at 35 % over the fill near the middle of the chip.
            var p = paused.pixel(centre.x, centre.y)
            verify(Math.abs(p.r - p.g) < 0.05 && p.b > p.r, "faint ink, not red: " + p)
            verify(p.r > 0.5 && p.r < 0.8, "faint: " + p)
        }
    }
}
