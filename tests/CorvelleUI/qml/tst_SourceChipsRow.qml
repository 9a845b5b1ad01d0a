import QtQuick
import QtTest
import CorvelleUI

// The chips under a reply that cites a note, a call and a dictation: the header, each kind's
// symbol, the title's cap, the hover look (fill, border, shadow, lift) and the click, by day and
// by night, with and without reduced motion.
Item {
    id: stage
    width: 760
    height: 160

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "white"
    }

    Component {
        id: rowComponent
        SourceChipsRow {
            x: 16
            y: 16
            width: 720
            property var openedIndexes: []
            onOpened: index => openedIndexes = openedIndexes.concat([index])
        }
    }

    readonly property var cited: [
        { id: "note-1", kind: "note", title: "Pricing notes", dateLabel: "21 Dec" },
        { id: "call-1", kind: "call", title: "Quarterly planning with the whole design and research group, second round",
          dateLabel: "24 Dec" },
        { id: "dict-1", kind: "dictation", title: "Send the numbers to Ana", dateLabel: "28 Dec" },
    ]

    TestCase {
        name: "SourceChipsRow"
        when: windowShown

        function shown(palette, reduceMotion) {
            backdrop.color = palette.isDark ? "#15171c" : "white"
            var row = createTemporaryObject(rowComponent, stage,
                                            { palette: palette, sources: stage.cited, reduceMotion: reduceMotion })
            verify(row !== null)
            tryVerify(function() { return findChild(row, "source-chip-2") !== null })
            viewFrames.rendered(row)
            return row
        }
        function chip(row, index) { return findChild(row, "source-chip-" + index) }
        function part(chipItem, name) { return findChild(chipItem, name) }
        function save(name) {
            grabImage(stage).save(screenshotFolder + "/SourceChipsRow-" + name + ".png")
        }

        function test_headerSymbolsAndTheTitlesCap_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_headerSymbolsAndTheTitlesCap(data) {
            var row = shown(data.palette, false)
            var header = findChild(row, "source-chips-header")
            compare(header.text, "FROM YOUR RECORDINGS")
            compare(header.font.letterSpacing, 1.5)
            compare(header.font.weight, Font.DemiBold)
            verify(header.y < chip(row, 0).mapToItem(row, 0, 0).y, "the header sits over the chips")

            var expected = [ "note.text", "phone", "mic" ]
            for (var i = 0; i < 3; ++i) {
                var symbol = part(chip(row, i), "source-chip-symbol")
                compare(symbol.symbol, expected[i])
                compare(symbol.text, GhostTheme.glyph(expected[i]), "the symbol has its glyph")
                verify(symbol.text.length === 1)
                compare(String(symbol.color), String(data.palette.accentBright), "the accent colour")
            }
            compare(row.kindSymbol("Call"), "mic", "the kinds compare exactly")
            compare(row.kindSymbol(""), "mic")

            // The long title is cut at 180 and the chip does not grow past it; short ones keep
            // their own width.
            var longTitle = part(chip(row, 1), "source-chip-title")
            compare(longTitle.width, 180)
            verify(longTitle.truncated, "the long title is elided")
            verify(chip(row, 1).width <= 20 + 180 + 5 * 3 + 60, "the chip stays near the cap")
            var shortTitle = part(chip(row, 0), "source-chip-title")
            verify(shortTitle.width < 180)
            verify(!shortTitle.truncated)
            compare(part(chip(row, 2), "source-chip-date").text, "28 Dec")

            // The three chips flow in one row, 6 apart, at the row's left.
            compare(chip(row, 0).x, 0)
            compare(chip(row, 1).x, chip(row, 0).width + 6)
            compare(chip(row, 2).y, chip(row, 0).y)
            compare(chip(row, 0).Accessible.name, "Open Pricing notes in your recordings")
            save("three-kinds-" + data.tag)
        }

        function test_hoverBrightensShadowsAndLifts_data() {
            return [ { tag: "day", palette: HubPalettes.day, reduce: false },
                     { tag: "night", palette: HubPalettes.night, reduce: false },
                     { tag: "reduced-motion", palette: HubPalettes.day, reduce: true } ]
        }
        function test_hoverBrightensShadowsAndLifts(data) {
            var row = shown(data.palette, data.reduce)
            var first = chip(row, 0)
            var plate = data.palette.glassPlateOpacity
            fuzzyCompare(part(first, "source-chip-fill").opacity, plate, 0.001)
            fuzzyCompare(part(first, "source-chip-border").border.color.a, 0.16, 0.01)
            compare(part(first, "source-chip-shadow").opacity, 0)
            compare(part(first, "source-chip-face").y, 0)

            mouseMove(first, first.width / 2, first.height / 2)
            compare(row.hoveredID, "note-1")
            tryVerify(function() { return Math.abs(part(first, "source-chip-fill").opacity - plate * 1.6) < 0.001 },
                      1000)
            fuzzyCompare(part(first, "source-chip-border").border.color.a, 0.28, 0.01)
            tryVerify(function() { return Math.abs(part(first, "source-chip-shadow").opacity - 0.7) < 0.001 }, 1000)
            if (data.reduce) {
                compare(part(first, "source-chip-face").y, 0, "no lift under reduced motion")
                compare(part(first, "source-chip-fill").opacity, plate * 1.6, "applied at once")
            } else {
                tryCompare(part(first, "source-chip-face"), "y", -1)
            }
            wait(200)
            save("hovered-" + data.tag)

            // Straight on to the next chip: the next one is the hovered one, the first one plain.
            var second = chip(row, 1)
            mouseMove(second, 10, second.height / 2)
            compare(row.hoveredID, "call-1")
            tryVerify(function() { return Math.abs(part(first, "source-chip-fill").opacity - plate) < 0.001 }, 1000)
            tryCompare(part(first, "source-chip-face"), "y", 0)
            mouseMove(stage, stage.width - 2, stage.height - 2)
            compare(row.hoveredID, "")

            // The first chip's exit reported after the second chip's entry leaves the second hovered.
            mouseMove(first, first.width / 2, first.height / 2)
            compare(row.hoveredID, "note-1")
            row.hoveredID = "call-1"
            mouseMove(stage, stage.width - 2, stage.height - 2)
            compare(row.hoveredID, "call-1")
        }

        function test_aClickAnywhereOnAChipOpensItsRecordingOnce() {
            var row = shown(HubPalettes.day, false)
            var third = chip(row, 2)
            // Between the symbol and the title, and at the capsule's right end.
            mouseClick(third, 10 + part(third, "source-chip-symbol").width + 2, third.height / 2)
            mouseClick(third, third.width - 4, third.height / 2)
            compare(row.openedIndexes, [2, 2])
        }

        function test_aNarrowRowWrapsAndAnEmptyOneShowsTheHeaderAlone() {
            var row = shown(HubPalettes.day, false)
            row.width = 260
            tryVerify(function() { return chip(row, 1).y > chip(row, 0).y })
            compare(chip(row, 1).x, 0)
            compare(chip(row, 1).y, chip(row, 0).height + 6)
            save("wrapped")
            row.sources = []
            tryCompare(findChild(row, "source-chips-flow"), "implicitHeight", 0)
            verify(findChild(row, "source-chips-header").visible)
        }
    }
}
