import QtQuick
import QtQuick.Controls
import CorvelleUI

// The date and time popup of the event card's "WHEN" field: the month's six weeks from Monday
// and an hour and a minute tumbler. From the keyboard: the arrows move through the days, Page Up
// and Page Down through the months, Return or Space picks the day, Tab goes on to the hour and
// the minute (Up and Down turn them) and Escape closes the popup.
Popup {
    id: popup
    required property var palette
    required property date value
    property bool reduceMotion: false
    readonly property alias picker: picker
    signal picked(date value)

    objectName: "when-popup"
    padding: GhostTheme.space10
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        picker.value = popup.value
        grid.forceActiveFocus()
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: popup.reduceMotion ? 0 : 120 }
    }

    WhenPickerModel {
        id: picker
        onPicked: value => popup.picked(value)
    }

    background: Rectangle {
        radius: GhostTheme.radius10
        color: popup.palette.isDark ? Qt.rgba(0.11, 0.12, 0.16, 0.98) : Qt.rgba(0.98, 0.98, 1, 0.98)
        border.width: 1
        border.color: popup.palette.cardHairline
    }

    contentItem: Row {
        spacing: GhostTheme.space12
        Column {
            spacing: GhostTheme.space6
            Item {
                width: grid.width
                height: 22
                KitText {
                    objectName: "month-title"
                    anchors.centerIn: parent
                    text: picker.monthTitle
                    textFormat: Text.PlainText
                    color: popup.palette.textPrimary
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: [{ symbol: "chevron.left", months: -1, name: qsTr("Previous month") },
                            { symbol: "chevron.right", months: 1, name: qsTr("Next month") }]
                    Item {
                        required property var modelData
                        x: modelData.months < 0 ? 0 : grid.width - width
                        width: 22
                        height: 22
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 11
                            height: 11
                            name: parent.modelData.symbol
                            color: popup.palette.textTertiary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: picker.moveMonths(parent.modelData.months)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        Accessible.onPressAction: picker.moveMonths(modelData.months)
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
                        color: popup.palette.textTertiary
                        font.pointSize: GhostTheme.type10
                    }
                }
            }
            Grid {
                id: grid
                objectName: "month-grid"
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
                    Rectangle {
                        required property var modelData
                        width: 28
                        height: 24
                        radius: GhostTheme.radius6
                        color: modelData.selected ? popup.palette.accent : "transparent"
                        border.width: modelData.focused && grid.activeFocus ? 1 : 0
                        border.color: popup.palette.accent
                        KitText {
                            anchors.centerIn: parent
                            text: parent.modelData.day
                            textFormat: Text.PlainText
                            color: parent.modelData.selected ? "white" : popup.palette.textPrimary
                            opacity: parent.modelData.inMonth ? 1 : 0.4
                            font.pointSize: GhostTheme.type11_5
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: picker.pickDate(parent.modelData.date)
                        }
                        Accessible.role: Accessible.Cell
                        Accessible.name: Qt.formatDate(modelData.date, "d MMMM yyyy")
                        Accessible.selected: modelData.selected
                        Accessible.onPressAction: picker.pickDate(modelData.date)
                    }
                }
            }
        }
        Repeater {
            model: [{ name: qsTr("Hour"), count: 24, part: "hour" }, { name: qsTr("Minute"), count: 60, part: "minute" }]
            Tumbler {
                id: tumbler
                required property var modelData
                objectName: modelData.part + "-tumbler"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 150
                model: modelData.count
                visibleItemCount: 5
                activeFocusOnTab: true
                currentIndex: modelData.part === "hour" ? picker.hour : picker.minute
                onCurrentIndexChanged: {
                    if (modelData.part === "hour" && currentIndex !== picker.hour)
                        picker.pickHour(currentIndex)
                    else if (modelData.part === "minute" && currentIndex !== picker.minute)
                        picker.pickMinute(currentIndex)
                }
                // Through the picker, so the binding of `currentIndex` stays.
                function turn(step) {
                    if (modelData.part === "hour")
                        picker.pickHour((picker.hour + step + 24) % 24)
                    else
                        picker.pickMinute((picker.minute + step + 60) % 60)
                }
                Keys.onUpPressed: turn(-1)
                Keys.onDownPressed: turn(1)
                delegate: KitText {
                    required property int index
                    required property int modelData
                    text: modelData < 10 ? "0" + modelData : modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: index === tumbler.currentIndex ? popup.palette.accent : popup.palette.textPrimary
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / (tumbler.visibleItemCount / 2)
                    font.pointSize: GhostTheme.type13
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    radius: GhostTheme.radius6
                    border.width: tumbler.activeFocus ? 1 : 0
                    border.color: popup.palette.accent
                }
                Accessible.role: Accessible.SpinBox
                Accessible.name: modelData.name
            }
        }
    }
}
