import QtQuick
import QtQuick.Controls
import CorvelleUI

// A task's due date as a small capsule: the calendar icon and "MMM d", tinted royal, red when
// overdue, or the icon alone on an accent capsule when there is no readable date. A click opens
// the hub's day picker below it (today preselected for a missing or unreadable date) with Clear
// while a date is set. The chip keeps no date: it hands a picked "yyyy-MM-dd" day to `setDay`
// and a clear to `cleared`, and shows whatever `dueDate` its creator gives it next.
HubButton {
    id: chip
    property hubPalette palette: HubPalettes.day
    // The stored "yyyy-MM-dd", or "" with `hasDueDate` false for none.
    property string dueDate
    property bool hasDueDate: dueDate.length > 0
    // "MMM d" of a readable date, else "".
    property string dueLabel
    property bool overdue: false
    property string accessibilityID
    property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    // The day the calendar opens on: the date when it reads, else today (the model's).
    property string pickerDay
    readonly property bool showing: popoverLoader.item !== null && popoverLoader.item.opened
    signal setDay(string day)
    signal cleared()

    readonly property bool dated: dueLabel.length > 0
    readonly property color tint: !dated ? palette.textTertiary : (overdue ? royalRed : palette.royal)
    readonly property color capsuleTint: !dated ? palette.accent : (overdue ? royalRed : palette.royal)

    objectName: accessibilityID
    height: 18
    leftPadding: GhostTheme.space7
    rightPadding: GhostTheme.space7

    background: Rectangle {
        radius: height / 2
        color: GhostTheme.shade(chip.capsuleTint, chip.dated ? 0.16 : 0.10)
        border.width: 1
        border.color: GhostTheme.shade(chip.capsuleTint, chip.dated ? 0.45 : 0.40)
    }
    contentItem: Row {
        spacing: GhostTheme.space4
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "calendar"
            size: GhostTheme.type9
            color: chip.tint
        }
        KitText {
            objectName: chip.accessibilityID + "-text"
            visible: chip.dated
            anchors.verticalCenter: parent.verticalCenter
            text: chip.dueLabel
            textFormat: Text.PlainText
            color: chip.tint
            font.pointSize: GhostTheme.type10
            font.weight: Font.DemiBold
        }
    }
    onClicked: {
        popoverLoader.active = true
        popoverLoader.item.open()
    }

    // The popover is made at the first click, so a long list of cards carries none.
    Loader {
        id: popoverLoader
        active: false
        sourceComponent: Component {
            Popup {
                id: popover
                parent: chip
                objectName: chip.accessibilityID + "-popover"
                // Below the chip, or above it when the window has no room for the calendar
                // there (a composer at the foot of a column): a calendar hanging off the
                // window's edge could be neither seen nor reached.
                // The margins keep it inside the window whatever the room on either side.
                property bool above: false
                y: above ? -height - 4 : chip.height + 4
                margins: GhostTheme.space8
                onOpened: above = chip.mapToItem(null, 0, chip.height + 4 + height).y + margins > chip.Window.height
                                  && chip.mapToItem(null, 0, 0).y - 4 - height - margins >= 0
                padding: GhostTheme.space12
                modal: false
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle {
                    radius: GhostTheme.radius10
                    color: chip.palette.isDark ? Qt.rgba(0.11, 0.12, 0.16, 0.98) : Qt.rgba(0.98, 0.98, 1, 0.98)
                    border.width: 1
                    border.color: chip.palette.cardHairline
                }
                // The calendar is made each time the popover opens, so a long list of cards
                // carries none.
                contentItem: Loader {
                    active: popover.visible
                    sourceComponent: Column {
                        spacing: GhostTheme.space10
                        HubDayGrid {
                            id: grid
                            objectName: chip.accessibilityID + "-picker"
                            palette: chip.palette
                            width: 240
                            Accessible.name: "Due date calendar"
                            // The popover stays open: several days may be picked in a row.
                            onPicked: value => chip.setDay(Qt.formatDate(value, "yyyy-MM-dd"))
                        }
                        HubButton {
                            objectName: chip.accessibilityID + "-clear"
                            visible: chip.hasDueDate
                            accessibleName: "Clear due date"
                            contentItem: ClearPillLabel { palette: chip.palette }
                            onClicked: {
                                chip.cleared()
                                popover.close()
                            }
                        }

                        Component.onCompleted: {
                            var parts = chip.pickerDay.split("-")
                            if (parts.length === 3)
                                grid.value = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]), 12, 0, 0)
                            grid.focusGrid()
                        }
                    }
                }
            }
        }
    }
}
