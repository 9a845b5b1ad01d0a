import QtQuick
import QtTest
import CorvelleUI

// The typing indicator: its announcement with and without a status, the status line, the three
// dots' pulse a phase apart, and still dots that never redraw under reduced motion; day and night.
Rectangle {
    id: stage
    width: 260
    height: 80
    color: HubPalettes.day.pageWash

    Component {
        id: indicatorComponent
        Rectangle {
            property alias indicator: indicator
            property hubPalette palette: HubPalettes.day
            property string status: ""
            property bool reduceMotion: false
            x: 10
            y: 10
            width: indicator.implicitWidth + 26
            height: indicator.implicitHeight + 18
            radius: 14
            color: palette.cardFill
            ZibboTypingIndicator {
                id: indicator
                x: 13
                y: 9
                palette: parent.palette
                status: parent.status
                reduceMotion: parent.reduceMotion
            }
        }
    }

    TestCase {
        id: test
        name: "ZibboTypingIndicator"
        when: windowShown

        function shown(properties) {
            stage.color = (properties.palette || HubPalettes.day).pageWash
            var bubble = createTemporaryObject(indicatorComponent, stage, properties)
            verify(bubble !== null)
            viewFrames.rendered(bubble)
            return bubble
        }
        function dot(bubble, index) {
            var found = findChild(bubble.indicator, "typing-dot-" + index)
            verify(found !== null)
            return found
        }

        function test_itIsAnnouncedAsOneElementWithItsStatus_data() {
            return [
                { tag: "day, no status", palette: HubPalettes.day, status: "", name: "Zibbo is typing" },
                { tag: "night, no status", palette: HubPalettes.night, status: "", name: "Zibbo is typing" },
                { tag: "day, searching", palette: HubPalettes.day, status: "Searching your recordings…",
                  name: "Zibbo is typing — Searching your recordings…" },
                { tag: "night, searching", palette: HubPalettes.night, status: "Searching your recordings…",
                  name: "Zibbo is typing — Searching your recordings…" },
            ]
        }
        function test_itIsAnnouncedAsOneElementWithItsStatus(data) {
            var bubble = shown({ palette: data.palette, status: data.status, reduceMotion: false })
            compare(bubble.indicator.Accessible.role, Accessible.StaticText)
            compare(bubble.indicator.Accessible.name, data.name)
            var line = findChild(bubble.indicator, "typing-status")
            compare(line.visible, data.status.length > 0)
            compare(line.text, data.status)
            for (var i = 0; i < 3; ++i)
                verify(dot(bubble, i).Accessible.ignored)
            grabImage(stage).save(screenshotFolder + "/ZibboTypingIndicator-" + data.tag.replace(/[ ,]+/g, "-") + ".png")
        }

        function test_eachDotPulsesAPhaseBehindTheOneBeforeIt() {
            var bubble = shown({ palette: HubPalettes.day, status: "", reduceMotion: false })
            var indicator = bubble.indicator
            // The dots move on their own with the clock.
            var first = dot(bubble, 0).opacity
            tryVerify(function() { return dot(bubble, 0).opacity !== first }, 2000, "the dots pulse")
            // One dot's look is the one before it 0.75 / 2π of a 1.2 s period later.
            var lag = 1.2 * 0.75 / (2 * Math.PI)
            var t = indicator.time
            indicator.time = t
            var opacity0 = dot(bubble, 0).opacity, scale0 = dot(bubble, 0).scale
            indicator.time = t + lag
            fuzzyCompare(dot(bubble, 1).opacity, opacity0, 1e-4)
            fuzzyCompare(dot(bubble, 1).scale, scale0, 1e-4)
            indicator.time = t + 2 * lag
            fuzzyCompare(dot(bubble, 2).opacity, opacity0, 1e-4)
            // Over a period every dot passes through its whole range.
            var low = 1, high = 0
            for (var step = 0; step < 24; ++step) {
                indicator.time = t + step * 0.05
                low = Math.min(low, dot(bubble, 1).opacity)
                high = Math.max(high, dot(bubble, 1).opacity)
            }
            fuzzyCompare(low, 0.35, 0.02)
            fuzzyCompare(high, 0.9, 0.02)
        }

        function test_reducedMotionShowsStillDotsThatNeverRedraw() {
            var bubble = shown({ palette: HubPalettes.night, status: "Thinking…", reduceMotion: true })
            var indicator = bubble.indicator
            var time = indicator.time
            wait(200)
            compare(indicator.time, time, "no clock runs while motion is reduced")
            for (var i = 0; i < 3; ++i) {
                fuzzyCompare(dot(bubble, i).opacity, 0.625, 1e-9)
                fuzzyCompare(dot(bubble, i).scale, 0.925, 1e-9)
            }
            grabImage(stage).save(screenshotFolder + "/ZibboTypingIndicator-still-night.png")
            bubble.reduceMotion = false
            tryVerify(function() { return indicator.time !== time }, 2000, "the clock runs again")
        }
    }
}
