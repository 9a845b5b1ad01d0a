import QtQuick
import CorvelleUI

// One task count as a chip: its text in 11-point semibold of the tint, 9 points either side,
// 22 high, on a capsule of the tint at 0.14 outlined at 0.32. Read as its text.
Item {
    id: chip
    property string text
    property color tint: "black"

    implicitWidth: caption.implicitWidth + 18
    implicitHeight: 22
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.32)
    }
    KitText {
        id: caption
        objectName: "chip-text"
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.tint
        font.pointSize: GhostTheme.type11
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}
