import QtQuick
import QtTest
import CorvelleUI

// The card surface against the drawing it stands for: ten rings of the palette's shadow colour,
// each a border of growing spread and radius reaching to a pixel under the card, under the card's
// smoothed fill and hairline. Both are drawn on the page's wash, in the day and night palettes,
// for the card sizes and radii the hub uses, and compared pixel for pixel.
Item {
    id: stage
    width: 1000
    height: 400

    // The card as it was drawn with the rings themselves.
    Component {
        id: ringStackCard
        Item {
            id: card
            property hubPalette palette: HubPalettes.day
            property real radius: 15
            readonly property int shadowRadius: 10
            readonly property real shadowY: 4
            Repeater {
                model: card.shadowRadius
                Rectangle {
                    required property int index
                    readonly property real spread: index + 1
                    x: -spread
                    y: card.shadowY - spread
                    width: card.width + 2 * spread
                    height: card.height + 2 * spread
                    radius: card.radius + spread
                    color: "transparent"
                    border.width: spread + card.shadowY + 1
                    border.color: Qt.rgba(card.palette.cardShadow.r, card.palette.cardShadow.g, card.palette.cardShadow.b, 1)
                    opacity: card.palette.cardShadow.a / card.shadowRadius * 1.1
                    antialiasing: true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: card.radius
                antialiasing: true
                color: card.palette.cardFill
                border.width: 1
                border.color: card.palette.cardHairline
            }
        }
    }
    Component {
        id: sharedCard
        HubCardBackground {}
    }
    Component {
        id: wash
        Rectangle {}
    }

    TestCase {
        name: "HubCardBackground"
        when: windowShown

        readonly property int margin: 24

        // A card of the component on the palette's wash, its top-left corner at (x, y) of a wash
        // `margin` larger on every side.
        function place(component, left, palette, card) {
            var backdrop = createTemporaryObject(wash, stage, {
                x: left, y: 0,
                width: card.width + 2 * margin, height: card.height + 2 * margin,
                color: palette.pageWash })
            createTemporaryObject(component, backdrop, {
                x: margin + card.dx, y: margin + card.dy,
                width: card.width, height: card.height,
                radius: card.radius, palette: palette })
            return backdrop
        }
        // The largest difference of any channel (0–255) between two grabs of the same size and
        // where it is, and how many pixels the shadow reaches in one and not the other: those
        // that differ from the wash at (0, 0) in one grab only.
        function compareGrabs(first, second, width, height) {
            var result = { difference: 0, x: -1, y: -1, outlineMismatches: 0, outline: 0 }
            var wash = first.pixel(0, 0)
            for (var y = 0; y < height; ++y) {
                for (var x = 0; x < width; ++x) {
                    var p = first.pixel(x, y)
                    var q = second.pixel(x, y)
                    var difference = Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) * 255
                    if (difference > result.difference) {
                        result.difference = difference
                        result.x = x
                        result.y = y
                    }
                    var inFirst = !Qt.colorEqual(p, wash)
                    if (inFirst)
                        ++result.outline
                    if (inFirst !== !Qt.colorEqual(q, wash))
                        ++result.outlineMismatches
                }
            }
            return result
        }

        // The grabs of two washes compared: the pixels and the outline as close as the ring
        // stack's own rounding allows.
        function compareWashes(rings, shared, card) {
            var compared = compareGrabs(grabImage(rings), grabImage(shared), Math.floor(rings.width), Math.floor(rings.height))
            // The rings, blended one after the other, round to whole levels ten times over: where
            // they overlap most they stray a few levels from the blend they stand for.
            verify(compared.difference <= 6,
                   "differs by " + compared.difference + " at (" + compared.x + ", " + compared.y + ")")
            // The shadow reaches as far: a pixel out or in would change the whole rim of the
            // outline, longer than the card's perimeter; the faintest smoothed pixels may differ.
            verify(compared.outlineMismatches <= card.width + card.height,
                   compared.outlineMismatches + " of " + compared.outline + " pixels in one outline only")
        }

        function test_drawsTheSamePixelsAsTheRingStack_data() {
            return [
                { tag: "day, a list card", palette: HubPalettes.day, width: 420, height: 96, radius: 15, dx: 0, dy: 0 },
                { tag: "night, a list card", palette: HubPalettes.night, width: 420, height: 96, radius: 15, dx: 0, dy: 0 },
                { tag: "day, a tall settings card", palette: HubPalettes.day, width: 300, height: 260, radius: 20, dx: 0, dy: 0 },
                { tag: "night, a tall settings card", palette: HubPalettes.night, width: 300, height: 260, radius: 20, dx: 0, dy: 0 },
                { tag: "day, a short row", palette: HubPalettes.day, width: 260, height: 36, radius: 16, dx: 0, dy: 0 },
                { tag: "night, a small button", palette: HubPalettes.night, width: 30, height: 30, radius: 12, dx: 0, dy: 0 },
                { tag: "day, between pixels", palette: HubPalettes.day, width: 240.5, height: 80.5, radius: 18, dx: 0.5, dy: 0.25 },
            ]
        }
        function test_drawsTheSamePixelsAsTheRingStack(data) {
            var rings = place(ringStackCard, 0, data.palette, data)
            var shared = place(sharedCard, 500, data.palette, data)
            viewFrames.rendered(shared)
            var before = grabImage(rings)
            var after = grabImage(shared)
            var name = data.tag.replace(/[ ,]+/g, "-")
            before.save(screenshotFolder + "/HubCardBackground-rings-" + name + ".png")
            after.save(screenshotFolder + "/HubCardBackground-shared-" + name + ".png")
            compareWashes(rings, shared, data)
            // The shadow is there at all: under the card's bottom edge the wash is darker.
            var washed = before.pixel(2, 2)
            var under = after.pixel(Math.floor(rings.width / 2), Math.floor(margin + data.dy + data.height + 5))
            verify(under.r < washed.r || under.g < washed.g || under.b < washed.b,
                   "no shadow under the card")
        }

        // A card whose palette and size change after it was first drawn draws its new look, as
        // the hub's cards do when the appearance switches to night or a page is resized.
        function test_followsAChangeOfPaletteAndSize() {
            var first = { width: 300, height: 120, radius: 15, dx: 0, dy: 0 }
            var shared = place(sharedCard, 500, HubPalettes.day, first)
            viewFrames.rendered(shared)
            var card = shared.children[0]
            var changed = { width: 260, height: 30, radius: 15, dx: 0, dy: 0 }
            shared.color = HubPalettes.night.pageWash
            shared.width = changed.width + 2 * margin
            shared.height = changed.height + 2 * margin
            card.palette = HubPalettes.night
            card.width = changed.width
            card.height = changed.height
            var rings = place(ringStackCard, 0, HubPalettes.night, changed)
            viewFrames.rendered(shared)
            compareWashes(rings, shared, changed)
        }
    }
}
