import QtQuick
import QtQuick.Controls
import CorvelleUI

// The event card's "WHEN" field: the start's date and time in the field's box; a click, Space or
// Return opens the popup with the month grid and the hour and minute tumblers. Each pick there
// is handed out through `picked`; while `needsTime`, "set a time" shows at the trailing edge.
Column {
    id: when
    required property var palette
    required property string caption
    required property string shownText
    required property date value
    property bool needsTime: false
    property string needsTimeText
    property bool reduceMotion: false
    readonly property alias popup: popup
    signal picked(date value)

    spacing: GhostTheme.space3
    ActionCaption {
        palette: when.palette
        label: when.caption
    }
    Rectangle {
        id: box
        objectName: "when-box"
        width: when.width
        height: shown.implicitHeight + 12
        radius: GhostTheme.radius8
        antialiasing: true
        color: when.palette.navPillFill
        border.width: 1
        border.color: box.activeFocus ? when.palette.accent : "transparent"
        activeFocusOnTab: true
        Keys.onSpacePressed: popup.open()
        Keys.onReturnPressed: popup.open()
        Keys.onEnterPressed: popup.open()

        KitText {
            id: shown
            objectName: "when-text"
            x: 8
            y: 6
            text: when.shownText
            textFormat: Text.PlainText
            color: when.palette.textPrimary
            font.pointSize: GhostTheme.type13
        }
        ActionNote {
            objectName: "set-a-time"
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space6
            anchors.verticalCenter: parent.verticalCenter
            visible: when.needsTime
            text: when.needsTimeText
            size: 10
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: popup.open()
        }
        Accessible.role: Accessible.ComboBox
        Accessible.name: when.caption
        Accessible.description: when.shownText
        Accessible.onPressAction: popup.open()
    }
    WhenPopup {
        id: popup
        y: box.y + box.height + 4
        palette: when.palette
        value: when.value
        reduceMotion: when.reduceMotion
        onPicked: value => when.picked(value)
        onClosed: box.forceActiveFocus()
    }
}
