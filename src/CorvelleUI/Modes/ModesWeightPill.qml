import QtQuick
import CorvelleUI

// A small capsule naming a mode's weight: "Verbatim", "Light" or "Heavy".
Rectangle {
    id: pill
    property hubPalette palette: HubPalettes.day
    property string weight: "light"
    property real size: 9
    readonly property string title: weight === "raw" ? "Verbatim" : (weight === "heavy" ? "Heavy" : "Light")
    readonly property color periwinkle: Qt.rgba(0.55, 0.67, 0.98, 1)

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    antialiasing: true
    color: weight === "heavy"
        ? GhostTheme.shade(palette.textPrimary, palette.isDark ? 0.14 : 0.10)
        : GhostTheme.shade(periwinkle, weight === "raw" ? (palette.isDark ? 0.35 : 0.28) : (palette.isDark ? 0.24 : 0.18))
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    KitText {
        id: label
        anchors.centerIn: parent
        text: pill.title
        textFormat: Text.PlainText
        color: GhostTheme.shade(pill.palette.textPrimary, 0.9)
        font.pointSize: GhostTheme.points(pill.size)
        font.weight: Font.Bold
        font.letterSpacing: 0.3
        Accessible.ignored: true
    }
}
