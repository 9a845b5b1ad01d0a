import QtQuick
import CorvelleUI

// The hub's day-only picker: a month of six weeks from Monday (WhenPickerModel's) under the
// month's title with its arrows. A picked day keeps `value`'s time of day and reaches `picked`.
// From the keyboard the grid moves by the arrows, by months with Page Up and Page Down, and
// picks with Return or Space.
Column {
    id: dayGrid
    required property hubPalette palette
    property alias value: picker.value
    signal picked(date value)

    // Puts the keyboard on the grid's focused day.
    function focusGrid() {
        grid.forceActiveFocus()
    }

    // Picks a day (the focused one without `date`). The day already shown as chosen (today,
    // preselected for a task without a date) is a choice too, though the value stays the same.
    function pickDay(date) {
        var before = picker.value.getTime()
        if (date === undefined)
            picker.pickFocusedDate()
        else
            picker.pickDate(date)
        if (picker.value.getTime() === before)
            dayGrid.picked(picker.value)
    }

    spacing: GhostTheme.space6

    WhenPickerModel {
        id: picker
        onPicked: value => dayGrid.picked(value)
    }

    Item {
        width: grid.width
        height: 22
        KitText {
            anchors.centerIn: parent
            text: picker.monthTitle
            textFormat: Text.PlainText
            color: dayGrid.palette.textPrimary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
        }
        Repeater {
            model: [{ symbol: "chevron.left", months: -1, name: "Previous month" },
                    { symbol: "chevron.right", months: 1, name: "Next month" }]
            HubButton {
                required property var modelData
                x: modelData.months < 0 ? 0 : grid.width - width
                width: 22
                height: 22
                accessibleName: modelData.name
                contentItem: SymbolGlyph {
                    symbol: parent.modelData.symbol
                    size: GhostTheme.type11
                    horizontalAlignment: Text.AlignHCenter
                    color: dayGrid.palette.textTertiary
                }
                onClicked: picker.moveMonths(modelData.months)
            }
        }
    }
    Row {
        Repeater {
            model: ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
            KitText {
                required property string modelData
                width: 28
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                color: dayGrid.palette.textTertiary
                font.pointSize: GhostTheme.type10
            }
        }
    }
    Grid {
        id: grid
        objectName: "day-grid"
        columns: 7
        activeFocusOnTab: true
        Keys.onLeftPressed: picker.moveFocus(-1)
        Keys.onRightPressed: picker.moveFocus(1)
        Keys.onUpPressed: picker.moveFocus(-7)
        Keys.onDownPressed: picker.moveFocus(7)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_PageUp) {
                picker.moveMonths(-1)
                event.accepted = true
            } else if (event.key === Qt.Key_PageDown) {
                picker.moveMonths(1)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                       || event.key === Qt.Key_Space) {
                dayGrid.pickDay()
                event.accepted = true
            }
        }
        Accessible.role: Accessible.Table
        Accessible.name: picker.monthTitle
        Repeater {
            model: picker.days
            HubButton {
                id: day
                required property var modelData
                width: 28
                height: 24
                accessibleName: Qt.formatDate(modelData.date, "d MMMM yyyy")
                selected: modelData.selected
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: GhostTheme.radius6
                    color: day.modelData.selected ? dayGrid.palette.accent : "transparent"
                    border.width: day.modelData.focused && grid.activeFocus ? 1 : 0
                    border.color: dayGrid.palette.accent
                }
                contentItem: KitText {
                    text: day.modelData.day
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: day.modelData.selected ? "white" : dayGrid.palette.textPrimary
                    opacity: day.modelData.inMonth ? 1 : 0.4
                    font.pointSize: GhostTheme.type11_5
                }
                onClicked: dayGrid.pickDay(modelData.date)
            }
        }
    }
}
