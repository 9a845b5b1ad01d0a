import QtQuick
import CorvelleUI

// A report's type on an accent capsule, on one line cut at its end past `maximumTextWidth`.
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string kind: "Report"
    property real maximumTextWidth: 160

    implicitWidth: Math.min(word.implicitWidth, maximumTextWidth) + 18
    implicitHeight: 22
    radius: height / 2
    color: GhostTheme.shade(chip.palette.accent, 0.16)
    border.width: 1
    border.color: GhostTheme.shade(chip.palette.accent, 0.4)
    Accessible.ignored: true

    KitText {
        id: word
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, chip.maximumTextWidth)
        text: chip.kind
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: chip.palette.accentBright
        font.pointSize: GhostTheme.type11
        font.weight: Font.DemiBold
    }
}
