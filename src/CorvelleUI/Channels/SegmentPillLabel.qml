import QtQuick
import CorvelleUI

// One segment of a pill toggle: the title, semibold and white on a royal capsule when
// `selected`, medium in the secondary text colour on nothing otherwise. The caller's button
// takes the whole capsule as its hit area.
Item {
    id: label
    property hubPalette palette: HubPalettes.day
    property string title
    property bool selected: false
    property real fontSize: 12
    property real sidePadding: 16
    property real labelHeight: 24

    implicitWidth: caption.implicitWidth + 2 * sidePadding
    implicitHeight: labelHeight
    Accessible.ignored: true

    Rectangle {
        objectName: "segment-capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        visible: label.selected
        color: label.palette.royal
    }
    KitText {
        id: caption
        objectName: "segment-title"
        anchors.centerIn: parent
        text: label.title
        textFormat: Text.PlainText
        color: label.selected ? "white" : label.palette.textSecondary
        font.pointSize: GhostTheme.points(label.fontSize)
        font.weight: label.selected ? Font.DemiBold : Font.Medium
        Accessible.ignored: true
    }
}
