import QtQuick
import QtQuick.Controls
import CorvelleUI

// A compact date field that shows and picks a day (no time): the day as text, and on a click
// a month grid of six weeks from Monday (WhenPickerModel's). A picked day keeps `date`'s time
// of day and reaches `picked`; the field itself keeps nothing. From the keyboard the grid
// moves by the arrows, by months with Page Up and Page Down, and picks with Return or Space.
HubButton {
    id: field
    required property hubPalette palette
    property date date
    signal picked(date value)

    height: 22
    leftPadding: 8
    rightPadding: 8
    accessibleName: "Date"
    Accessible.description: Qt.formatDate(field.date, "d MMMM yyyy")

    background: Rectangle {
        radius: 6
        color: Qt.rgba(field.palette.hairline.r, field.palette.hairline.g, field.palette.hairline.b, field.hovered ? 0.14 : 0.08)
    }
    contentItem: Text {
        objectName: "day-text"
        text: Qt.formatDate(field.date, "MMM d, yyyy")
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        color: field.palette.textPrimary
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(11)
    }
    onClicked: popup.open()

    Popup {
        id: popup
        objectName: "day-popup"
        y: field.height + 4
        padding: 10
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToShow: {
            picker.value = field.date
            grid.forceActiveFocus()
        }

        WhenPickerModel {
            id: picker
            onPicked: value => {
                popup.close()
                field.picked(value)
            }
        }

        background: Rectangle {
            radius: 10
            color: field.palette.isDark ? Qt.rgba(0.11, 0.12, 0.16, 0.98) : Qt.rgba(0.98, 0.98, 1, 0.98)
            border.width: 1
            border.color: field.palette.cardHairline
        }

        contentItem: Column {
            spacing: 6
            Item {
                width: grid.width
                height: 22
                Text {
                    anchors.centerIn: parent
                    text: picker.monthTitle
                    textFormat: Text.PlainText
                    color: field.palette.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12.5)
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
                            pixelSize: 11
                            horizontalAlignment: Text.AlignHCenter
                            color: field.palette.textTertiary
                        }
                        onClicked: picker.moveMonths(modelData.months)
                    }
                }
            }
            Row {
                Repeater {
                    model: ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
                    Text {
                        required property string modelData
                        width: 28
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: field.palette.textTertiary
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(10)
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
                        picker.pickFocusedDate()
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
                            radius: 6
                            color: day.modelData.selected ? field.palette.accent : "transparent"
                            border.width: day.modelData.focused && grid.activeFocus ? 1 : 0
                            border.color: field.palette.accent
                        }
                        contentItem: Text {
                            text: day.modelData.day
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: day.modelData.selected ? "white" : field.palette.textPrimary
                            opacity: day.modelData.inMonth ? 1 : 0.4
                            font.family: GhostTheme.fontFamily
                            font.pointSize: GhostTheme.points(11.5)
                        }
                        onClicked: picker.pickDate(modelData.date)
                    }
                }
            }
        }
    }
}
