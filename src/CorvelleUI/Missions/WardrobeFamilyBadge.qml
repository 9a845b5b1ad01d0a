import QtQuick
import CorvelleUI

// A coat's family as a small capsule.
Rectangle {
    property hubPalette palette: HubPalettes.day
    property string label
    width: badgeText.implicitWidth + 14
    height: badgeText.implicitHeight + 6
    radius: height / 2
    color: GhostTheme.shade(palette.accent, palette.isDark ? 0.2 : 0.14)
    KitText {
        id: badgeText
        anchors.centerIn: parent
        text: parent.label.toUpperCase()
        textFormat: Text.PlainText
        color: parent.palette.accentBright
        font.pointSize: GhostTheme.type9
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
    }
}
