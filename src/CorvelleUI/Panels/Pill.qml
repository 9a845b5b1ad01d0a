import QtQuick
import CorvelleUI

// A capsule button without chrome, 28 px high, as wide as its label and padding; the whole
// capsule, padding included, is its hit area. Filled with ink and white text (`filled`), or a
// hairline outline with soft ink.
Item {
    id: pill
    property string text
    property bool filled: true
    property real padding: 14
    property int weight: filled ? Font.DemiBold : Font.Medium
    signal activated()

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: pill.filled ? GhostTheme.ink : "transparent"
        border.width: pill.filled ? 0 : 1
        border.color: GhostTheme.hairline
    }
    KitText {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        color: pill.filled ? "white" : GhostTheme.shade(GhostTheme.ink, 0.7)
        font.pointSize: GhostTheme.type12_5
        font.weight: pill.weight
    }
    MouseArea {
        anchors.fill: parent
        onClicked: pill.activated()
    }
    Accessible.role: Accessible.Button
    Accessible.name: pill.text
    Accessible.onPressAction: pill.activated()
}
