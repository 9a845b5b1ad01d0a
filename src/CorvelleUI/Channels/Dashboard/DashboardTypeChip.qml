import QtQuick
import CorvelleUI

// One meeting type and its count: the name (as sent, at most 140 points, cut at the end) in
// accentBright and the count in textTertiary, on an accent capsule. Read as "<type>: <n> meetings".
Item {
    id: chip
    property hubPalette palette: HubPalettes.day
    // { type, countText, accessibleLabel } of the model's type chips.
    property var entry: ({})

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 22
    Accessible.role: Accessible.StaticText
    Accessible.name: entry.accessibleLabel || ""

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(chip.palette.accent.r, chip.palette.accent.g, chip.palette.accent.b, 0.16)
        border.width: 1
        border.color: Qt.rgba(chip.palette.accent.r, chip.palette.accent.g, chip.palette.accent.b, 0.4)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: GhostTheme.space5
        KitText {
            objectName: "type-name"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 140)
            text: chip.entry.type || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: chip.palette.accentBright
            font.pointSize: GhostTheme.type11
            font.weight: Font.Medium
            Accessible.ignored: true
        }
        KitText {
            objectName: "type-count"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.entry.countText || ""
            textFormat: Text.PlainText
            color: chip.palette.textTertiary
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
}
