import QtQuick
import CorvelleUI

// The small tinted label with a name that the calls page's cards carry (a call's duration): the
// name verbatim in the palette's bright accent, 10.5 pt medium with 0.4 px between letters, 7 px
// in from either side of a plate of the accent at 18 % with its 1 px outline at 60 % inside the
// plate's edge, corners of 4, 18 high. Its implicit width follows the name. Drawn from the same
// rounded rectangles and text as the rest of the hub, so a new window makes nothing of its own
// for it.
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string name
    readonly property real horizontalInset: 7

    implicitWidth: label.implicitWidth + 2 * horizontalInset
    implicitHeight: 18
    radius: GhostTheme.radius4
    antialiasing: true
    color: Qt.rgba(palette.accent.r, palette.accent.g, palette.accent.b, palette.accent.a * 0.18)
    border.width: 1
    border.color: Qt.rgba(palette.accent.r, palette.accent.g, palette.accent.b, palette.accent.a * 0.6)

    KitText {
        id: label
        objectName: "chip-name"
        anchors.centerIn: parent
        text: chip.name
        textFormat: Text.PlainText
        maximumLineCount: 1
        color: chip.palette.accentBright
        font.pointSize: GhostTheme.type10_5
        font.weight: Font.Medium
        font.letterSpacing: 0.4
    }
}
