import QtQuick
import QtTest
import CorvelleUI

// The due-date chip alone: its three tints, the icon alone without a readable date, the calendar
// opening on the date or on today, a pick handed on as "yyyy-MM-dd" with the popover left open,
// and Clear offered for any stored text, called once, closing the popover.
Item {
    id: stage
    width: 420
    height: 360

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: chipComponent
        DueDateChipButton {
            x: 20
            y: 20
            accessibilityID: "chip"
            accessibleName: "Due date for Write: Jul 30"
            pickerDay: "2026-12-15"
        }
    }

    SignalSpy { id: setSpy; signalName: "setDay" }
    SignalSpy { id: clearSpy; signalName: "cleared" }

    TestCase {
        name: "DueDateChipButton"
        when: windowShown

        function makeChip(props) {
            var chip = createTemporaryObject(chipComponent, stage, props)
            setSpy.clear()
            clearSpy.clear()
            setSpy.target = chip
            clearSpy.target = chip
            viewFrames.rendered(chip)
            return chip
        }

        function shoot(state) {
            viewFrames.rendered(stage)
            grabImage(stage).save(screenshotFolder + "/DueDateChipButton-" + state + ".png")
        }

        function test_theTintFollowsTheDate_data() {
            return [
                { tag: "no date", props: { dueDate: "", hasDueDate: false, dueLabel: "" }, text: false, tint: "textTertiary" },
                { tag: "a date", props: { dueDate: "2026-07-30", dueLabel: "Jul 30" }, text: true, tint: "royal" },
                { tag: "late", props: { dueDate: "2026-07-30", dueLabel: "Jul 30", overdue: true }, text: true, tint: "red" },
                { tag: "late but unreadable", props: { dueDate: "junk", dueLabel: "", overdue: true }, text: false, tint: "textTertiary" },
            ]
        }

        function test_theTintFollowsTheDate(data) {
            var chip = makeChip(data.props)
            var text = findChild(chip, "chip-text")
            compare(text.visible, data.text)
            if (data.text)
                compare(text.text, "Jul 30")
            var expected = data.tint === "red" ? Qt.rgba(0.8, 0.22, 0.27, 1) : HubPalettes.day[data.tint]
            compare(Qt.colorEqual(chip.tint, expected), true)
            compare(chip.height, 18)
            compare(chip.Accessible.name, "Due date for Write: Jul 30")
            shoot(data.tag.replace(/ /g, "-"))
        }

        function test_aPickIsHandedOnAndThePopoverStaysOpen() {
            var chip = makeChip({ dueDate: "", hasDueDate: false, dueLabel: "" })
            mouseClick(chip)
            var popover = findChild(chip, "chip-popover")
            tryCompare(popover, "opened", true)
            compare(findChild(chip, "chip-clear").visible, false, "nothing to clear without a stored date")
            var picker = findChild(chip, "chip-picker")
            compare(picker.value.getDate(), 15, "today is preselected")
            compare(picker.Accessible.name, "Due date calendar")
            var grid = findChild(picker, "day-grid")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(setSpy.count, 1)
            compare(setSpy.signalArguments[0][0], "2026-12-16")
            compare(popover.opened, true)
            shoot("open")
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "opened", false)
        }

        // Today, preselected for a task without a date, can be chosen by a click or by Return.
        function test_thePreselectedDayCanBeChosen_data() {
            return [ { tag: "click", key: false }, { tag: "Return", key: true } ]
        }

        function test_thePreselectedDayCanBeChosen(data) {
            var chip = makeChip({ dueDate: "", hasDueDate: false, dueLabel: "" })
            mouseClick(chip)
            var popover = findChild(chip, "chip-popover")
            tryCompare(popover, "opened", true)
            var picker = findChild(chip, "chip-picker")
            viewFrames.rendered(picker)
            if (data.key) {
                keyClick(Qt.Key_Return)
            } else {
                var day = null
                var grid = findChild(picker, "day-grid")
                for (var i = 0; i < grid.children.length; ++i) {
                    if (grid.children[i].Accessible.name === "15 December 2026")
                        day = grid.children[i]
                }
                verify(day !== null, "the preselected day has its button")
                compare(day.selected, true)
                mouseClick(day)
            }
            compare(setSpy.count, 1)
            compare(setSpy.signalArguments[0][0], "2026-12-15")
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "opened", false)
        }

        // A chip at the foot of the window (a column's composer) opens its calendar above itself:
        // every day of the month stays inside the window, where it can be seen and pressed.
        function test_theCalendarStaysInsideTheWindow_data() {
            return [
                { tag: "top", y: 20, above: false },
                { tag: "foot", y: 330, above: true },
            ]
        }

        function test_theCalendarStaysInsideTheWindow(data) {
            var chip = makeChip({ y: data.y, dueDate: "2026-12-31", dueLabel: "Dec 31" })
            mouseClick(chip)
            var popover = findChild(chip, "chip-popover")
            tryCompare(popover, "opened", true)
            var picker = findChild(chip, "chip-picker")
            viewFrames.rendered(picker)
            var grid = findChild(picker, "day-grid")
            var top = grid.mapToItem(null, 0, 0).y
            var bottom = grid.mapToItem(null, 0, grid.height).y
            var chipTop = chip.mapToItem(null, 0, 0).y
            verify(top >= 0, "the grid's top " + top + " is inside the window")
            verify(bottom <= stage.Window.height, "the grid's foot " + bottom + " is inside the window")
            compare(bottom <= chipTop, data.above, "the calendar opens " + (data.above ? "above" : "below") + " the chip")
            if (data.above)
                shoot("open-above")
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "opened", false)
        }

        function test_clearIsOfferedForAnyStoredTextAndClosesThePopover() {
            var chip = makeChip({ dueDate: "junk", hasDueDate: true, dueLabel: "" })
            mouseClick(chip)
            var popover = findChild(chip, "chip-popover")
            tryCompare(popover, "opened", true)
            var clear = findChild(chip, "chip-clear")
            compare(clear.visible, true)
            compare(clear.Accessible.name, "Clear due date")
            viewFrames.rendered(clear)
            mouseClick(clear)
            compare(clearSpy.count, 1)
            compare(setSpy.count, 0)
            tryCompare(popover, "opened", false)
        }
    }
}
