import QtQuick
import QtTest
import CorvelleUI

// The tinted name label: its size around the name, its plate, outline and name in the
// palette's accents in both looks, and a name shown as typed.
Item {
    id: stage
    width: 320
    height: 120

    Component {
        id: chipComponent
        Rectangle {
            property alias chip: chip
            property hubPalette hub: HubPalettes.day
            width: 160
            height: 40
            color: hub.pageWash
            HubModeChip {
                id: chip
                x: 20
                y: 11
                palette: parent.hub
            }
        }
    }

    TestCase {
        name: "HubModeChip"
        when: windowShown

        function make(name, palette) {
            var host = createTemporaryObject(chipComponent, stage, { hub: palette })
            host.chip.name = name
            viewFrames.rendered(host)
            return host
        }

        function near(actual, expected, tolerance, where) {
            verify(Math.abs(actual.r - expected.r) <= tolerance && Math.abs(actual.g - expected.g) <= tolerance
                && Math.abs(actual.b - expected.b) <= tolerance, where + ": " + actual + " against " + expected)
        }

        // The plate's colour over the wash, as the renderer blends it.
        function over(wash, tint, alpha) {
            return Qt.rgba(tint.r * alpha + wash.r * (1 - alpha), tint.g * alpha + wash.g * (1 - alpha),
                tint.b * alpha + wash.b * (1 - alpha), 1)
        }

        function test_itsWidthFollowsTheNameAndItsHeightStays_data() {
            return [
                { tag: "empty", name: "" },
                { tag: "seconds", name: "45s" },
                { tag: "minutes", name: "120 min" },
                { tag: "markup", name: "<b>&amp;</b>" },
                { tag: "right-to-left", name: "دقيقة" },
            ]
        }
        function test_itsWidthFollowsTheNameAndItsHeightStays(data) {
            var host = make(data.name, HubPalettes.day)
            var label = findChild(host.chip, "chip-name")
            compare(label.text, data.name)
            compare(host.chip.implicitHeight, 18)
            compare(host.chip.implicitWidth, label.implicitWidth + 14)
            if (data.name.length === 0)
                compare(host.chip.implicitWidth, 14)
            else
                verify(label.implicitWidth > 0)
            // The name sits between the two insets.
            var left = label.mapToItem(host.chip, 0, 0).x
            fuzzyCompare(left, 7, 0.5)
            fuzzyCompare(host.chip.implicitWidth - left - label.implicitWidth, 7, 0.5)
        }

        function test_aLongerNameMakesAWiderLabel() {
            var narrow = make("45s", HubPalettes.day).chip.implicitWidth
            var wide = make("120 min", HubPalettes.day).chip.implicitWidth
            verify(wide > narrow, wide + " against " + narrow)
        }

        function test_markupIsShownAsTyped() {
            var host = make("<b>&amp;</b>", HubPalettes.day)
            var label = findChild(host.chip, "chip-name")
            compare(label.textFormat, Text.PlainText)
            compare(label.lineCount, 1)
        }

        function test_thePlateIsTheAccentFaintlyItsEdgeStrongerAndTheNameBright_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_thePlateIsTheAccentFaintlyItsEdgeStrongerAndTheNameBright(data) {
            var host = make("88 min", data.palette)
            var chip = host.chip
            var accent = data.palette.accent
            fuzzyCompare(chip.color.a, accent.a * 0.18, 0.01)
            fuzzyCompare(chip.border.color.a, accent.a * 0.6, 0.01)
            compare(chip.border.width, 1)
            compare(chip.radius, 4)
            near(findChild(chip, "chip-name").color, data.palette.accentBright, 0.005, "name")

            var image = grabImage(host)
            image.save(screenshotFolder + "/HubModeChip-" + data.tag + ".png")
            var wash = data.palette.pageWash
            // Halfway down, in the left inset: the faint plate over the wash.
            near(image.pixel(chip.x + 4, chip.y + 9), over(wash, accent, accent.a * 0.18), 0.03, "plate")
            // On the left edge, halfway down: the outline, more of the accent than the plate.
            var edge = image.pixel(chip.x, chip.y + 9)
            var plate = image.pixel(chip.x + 4, chip.y + 9)
            verify(Math.abs(edge.r - wash.r) + Math.abs(edge.g - wash.g) + Math.abs(edge.b - wash.b)
                > Math.abs(plate.r - wash.r) + Math.abs(plate.g - wash.g) + Math.abs(plate.b - wash.b) + 0.1,
                "edge " + edge + " plate " + plate)
            // The rounded corner leaves the very corner pixel nearer the wash than the edge.
            var corner = image.pixel(chip.x, chip.y)
            verify(Math.abs(corner.r - wash.r) + Math.abs(corner.g - wash.g) + Math.abs(corner.b - wash.b)
                < Math.abs(edge.r - wash.r) + Math.abs(edge.g - wash.g) + Math.abs(edge.b - wash.b),
                "corner " + corner + " edge " + edge)
            // The name: pixels of the bright accent (its smoothed strokes within 0.2 of it), all of
            // them between the insets.
            var bright = data.palette.accentBright
            var named = 0
            for (var y = chip.y + 2; y < chip.y + chip.height - 2; ++y) {
                for (var x = chip.x; x < chip.x + chip.width; ++x) {
                    var pixel = image.pixel(x, y)
                    if (Math.abs(pixel.r - bright.r) < 0.2 && Math.abs(pixel.g - bright.g) < 0.2
                        && Math.abs(pixel.b - bright.b) < 0.2) {
                        ++named
                        verify(x >= chip.x + 6 && x < chip.x + chip.width - 6, "name pixel at " + (x - chip.x))
                    }
                }
            }
            verify(named > 10, named + " pixels of the name")
        }
    }
}
