import QtQuick
import QtTest
import CorvelleUI

// The mode chip: the dot's colour by weight, the capsule hugging its name at the leading edge of
// the width it is offered, and a long name kept on one line with an ellipsis.
Item {
    id: stage
    width: 420
    height: 200

    Component {
        id: chipComponent
        Rectangle {
            property alias chip: chip
            property alias modeName: chip.modeName
            property alias weight: chip.weight
            property real offered: 300
            width: offered + 20
            height: chip.height + 20
            color: "#eef1f8"
            ModeChipView {
                id: chip
                x: 10
                y: 8
                width: parent.offered
            }
        }
    }

    TestCase {
        name: "ModeChipView"
        when: windowShown

        function makeChip(properties) {
            var holder = createTemporaryObject(chipComponent, stage, properties)
            verify(holder !== null)
            viewFrames.rendered(holder)
            return holder
        }
        function part(holder, name) {
            var found = findChild(holder.chip, name)
            verify(found !== null, "no " + name)
            return found
        }
        function shoot(holder, state) {
            viewFrames.rendered(holder)
            grabImage(holder).save(screenshotFolder + "/ModeChipView-" + state + ".png")
        }

        function test_theDotTellsTheWeight_data() {
            return [
                { tag: "heavy", weight: "heavy", color: GhostTheme.ink },
                { tag: "light", weight: "light", color: GhostTheme.accent },
                { tag: "raw", weight: "raw", color: GhostTheme.accent },
            ]
        }
        function test_theDotTellsTheWeight(data) {
            var holder = makeChip({ modeName: "Email", weight: data.weight })
            var dot = part(holder, "mode-chip-dot").color
            verify(Qt.colorEqual(dot, data.color), "the dot is " + dot)
            verify(Qt.colorEqual(part(holder, "mode-chip-name").color, "#292b40"), "the name is in ink")
            shoot(holder, data.tag)
        }

        function test_theCapsuleHugsAShortNameAtTheLeadingEdge() {
            var holder = makeChip({ modeName: "Email", weight: "light" })
            var capsule = part(holder, "mode-chip-capsule")
            var name = part(holder, "mode-chip-name")
            compare(holder.chip.width, 300, "the chip takes the width offered")
            compare(capsule.x, 0)
            verify(capsule.width < 300, "the capsule is as wide as its name, not the offer")
            compare(capsule.width, 12 + 6 + 6 + name.implicitWidth + 12)
            verify(!name.truncated)
            compare(name.lineCount, 1)
        }

        function test_aLongNameStaysOnOneLineWithAnEllipsisAndTheCapsuleSpansTheOffer() {
            var holder = makeChip({ modeName: "A very long mode name that never fits in the little chip at all", offered: 160 })
            var capsule = part(holder, "mode-chip-capsule")
            var name = part(holder, "mode-chip-name")
            compare(capsule.width, 160)
            compare(name.lineCount, 1)
            verify(name.truncated, "the name ends in an ellipsis")
            verify(name.x + name.width <= capsule.width - 12 + 0.5, "the name keeps the right margin")
            shoot(holder, "long-name")
        }

        function test_theNameIsShownVerbatim() {
            var holder = makeChip({ modeName: "<b>Ship</b> & log" })
            compare(part(holder, "mode-chip-name").text, "<b>Ship</b> & log")
            compare(part(holder, "mode-chip-name").textFormat, Text.PlainText)
            compare(holder.chip.Accessible.name, "<b>Ship</b> & log")
            shoot(holder, "markup-name")
        }

        function test_theShadowSitsBelowTheCapsule() {
            var holder = makeChip({ modeName: "Slack" })
            var capsule = part(holder, "mode-chip-capsule")
            var shadow = part(holder, "mode-chip-shadow")
            compare(shadow.y - capsule.y, GhostTheme.shadowY)
            compare(shadow.width, capsule.width)
            compare(shadow.color, GhostTheme.shadow)
        }
    }
}
