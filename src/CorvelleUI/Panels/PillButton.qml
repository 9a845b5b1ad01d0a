import QtQuick
import CorvelleUI

// A balloon's button: a capsule filled with ink and a white label (the primary one), or a
// hairline outline with a soft ink label (the secondary one); 28 px high, its label padded 14 (or
// 12) on each side. A click anywhere on the capsule, padding included, activates it.
Item {
    id: pill
    property string text
    property string accessibleName: text
    property bool primary: true
    signal activated()

    implicitWidth: label.implicitWidth + 2 * (primary ? 14 : 12)
    implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: pill.primary ? GhostTheme.ink : "transparent"
        border.width: pill.primary ? 0 : 1
        border.color: GhostTheme.hairline
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        color: pill.primary ? "white" : GhostTheme.shade(GhostTheme.ink, 0.7)
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(12.5)
        font.weight: pill.primary ? Font.DemiBold : Font.Medium
    }
    MouseArea {
        anchors.fill: parent
        onClicked: pill.activated()
    }
    Accessible.role: Accessible.Button
    Accessible.name: pill.accessibleName
    Accessible.onPressAction: pill.activated()
}
