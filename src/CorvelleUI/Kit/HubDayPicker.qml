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
    leftPadding: GhostTheme.space8
    rightPadding: GhostTheme.space8
    accessibleName: "Date"
    Accessible.description: Qt.formatDate(field.date, "d MMMM yyyy")

    background: Rectangle {
        radius: GhostTheme.radius6
        color: Qt.rgba(field.palette.hairline.r, field.palette.hairline.g, field.palette.hairline.b, field.hovered ? 0.14 : 0.08)
    }
    contentItem: KitText {
        objectName: "day-text"
        text: Qt.formatDate(field.date, "MMM d, yyyy")
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        color: field.palette.textPrimary
        font.pointSize: GhostTheme.type11
    }
    onClicked: popup.open()

    Popup {
        id: popup
        objectName: "day-popup"
        y: field.height + 4
        padding: GhostTheme.space10
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToShow: {
            grid.value = field.date
            grid.focusGrid()
        }

        background: Rectangle {
            radius: GhostTheme.radius10
            color: field.palette.isDark ? Qt.rgba(0.11, 0.12, 0.16, 0.98) : Qt.rgba(0.98, 0.98, 1, 0.98)
            border.width: 1
            border.color: field.palette.cardHairline
        }

        contentItem: HubDayGrid {
            id: grid
            palette: field.palette
            onPicked: value => {
                popup.close()
                field.picked(value)
            }
        }
    }
}
