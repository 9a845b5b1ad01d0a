import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as ViewChecks

// The activity heat map as drawn: squares coloured by level, clear squares keeping the grid's
// shape, the ring, the weekday letters and the spoken summary.
Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: sceneComponent
        Rectangle {
            id: scene
            property alias heat: heat
            property alias values: heat.values
            property alias columns: heat.columns
            property alias palette: heat.palette
            width: 400
            height: 300
            color: palette.isDark ? "black" : "white"
            HeatSquares {
                id: heat
                x: 20
                y: 20
                values: [1, 2, 3, 4, 8]
                columns: 7
                palette: HubPalettes.day
                square: 20
                gap: 4
            }
        }
    }

    TestCase {
        name: "HeatSquares"
        when: windowShown

        function makeScene(properties) {
            var scene = createTemporaryObject(sceneComponent, stage, properties || {})
            verify(scene)
            return scene
        }

        // The colour drawn at the centre of square `index` (row by row) of the map.
        function centreOf(scene, image, index) {
            var heat = scene.heat
            var columns = Math.max(1, heat.columns)
            var column = index % columns
            var row = Math.floor(index / columns)
            return image.pixel(heat.x + column * (heat.square + heat.gap) + heat.square / 2,
                               heat.y + row * (heat.square + heat.gap * 0.7) + heat.square / 2)
        }

        function test_colourDeepensWithTheLevelAndClearSquaresShowTheBackground() {
            var scene = makeScene()
            viewFrames.rendered(scene)
            var image = grabImage(scene)
            var ramp = HubPalettes.day.heatRamp
            var levels = [1, 1, 2, 2, 4]
            for (var i = 0; i < levels.length; ++i) {
                var colour = ramp[levels[i]]
                verify(ViewChecks.near(centreOf(scene, image, i), colour.r * 255, colour.g * 255, colour.b * 255, 6),
                       "square " + i)
            }
            verify(ViewChecks.near(centreOf(scene, image, 5), 255, 255, 255, 2), "a clear square after the last day")
            compare(scene.heat.Accessible.name, "Words per day: 1, 2, 3, 4, 8.")
            image.save(screenshotFolder + "/HeatSquares-day.png")
        }

        function test_theRingGoesAroundTheHighlightedDayOnly() {
            var scene = makeScene()
            scene.heat.highlight = 2
            scene.heat.leadingEmpty = 1
            viewFrames.rendered(scene)
            for (var i = 0; i < 7; ++i) {
                var ring = findChild(findChild(scene.heat, "heat-square-" + i), "heat-ring")
                compare(ring.visible, i === 3, "square " + i)
            }
            // Around the square and outside it: royal just beyond the square's edge.
            var image = grabImage(scene)
            var heat = scene.heat
            var royal = HubPalettes.day.royal
            var ringX = heat.x + 3 * (heat.square + heat.gap) + heat.square / 2
            var ringY = heat.y - heat.square * 0.14 + 0.5
            verify(ViewChecks.near(image.pixel(ringX, ringY), royal.r * 255, royal.g * 255, royal.b * 255, 40),
                   "ring above the square")
            for (var outside of [5, 6, -1, 40]) {
                scene.heat.highlight = outside
                for (var j = 0; j < 7; ++j)
                    verify(!findChild(findChild(scene.heat, "heat-square-" + j), "heat-ring").visible, outside + "/" + j)
            }
            scene.heat.highlight = undefined
            verify(!findChild(findChild(scene.heat, "heat-square-3"), "heat-ring").visible)
        }

        function test_anEmptyMapIsOneRowOfClearSquaresAndLettersRunUnderTheColumns() {
            var scene = makeScene({ values: [] })
            viewFrames.rendered(scene)
            compare(scene.heat.height, scene.heat.square)
            compare(scene.heat.Accessible.name, "Words per day: .")
            scene.heat.accessibilitySummary = "Your month, in words."
            compare(scene.heat.Accessible.name, "Your month, in words.")

            var lettered = makeScene({ columns: 10 })
            lettered.heat.weekdayLetters = true
            viewFrames.rendered(lettered)
            var row = findChild(lettered.heat, "heat-letters")
            verify(row.visible)
            var letters = []
            for (var i = 0; i < row.children.length; ++i) {
                if (row.children[i].text !== undefined)
                    letters.push(row.children[i].text)
            }
            compare(letters.join(" "), "M T W T F S S M T W")
            verify(lettered.heat.height > lettered.heat.square + 9)
        }

        function test_noColumnsDrawsOneADayAndTheNightPaletteDrawsItsOwnRamp() {
            var scene = makeScene({ columns: 0, values: [4, 8] })
            viewFrames.rendered(scene)
            compare(scene.heat.width, scene.heat.square)
            compare(scene.heat.height, 2 * scene.heat.square + scene.heat.gap * 0.7)

            var night = makeScene({ palette: HubPalettes.night, values: [0, 5, 10, 15, 20, 0, 30, 2, 9, 12, 18, 25, 0, 7] })
            night.heat.weekdayLetters = true
            night.heat.highlight = 6
            viewFrames.rendered(night)
            var image = grabImage(night)
            var top = HubPalettes.night.heatRamp[4]
            verify(ViewChecks.near(centreOf(night, image, 6), top.r * 255, top.g * 255, top.b * 255, 8))
            image.save(screenshotFolder + "/HeatSquares-night.png")
        }
    }
}
