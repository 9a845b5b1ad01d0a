import QtQuick
import CorvelleUI

// The small "example" tag of a channel page's example rows; hidden from accessibility (the
// row's own label says it).
Rectangle {
    id: tag
    property hubPalette palette: HubPalettes.day

    implicitWidth: word.implicitWidth + 12
    implicitHeight: 16
    radius: height / 2
    color: tag.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : GhostTheme.shade(GhostTheme.ink, 0.06)
    border.width: 1
    border.color: tag.palette.cardHairline
    Accessible.ignored: true

    KitText {
        id: word
        anchors.centerIn: parent
        text: "example"
        textFormat: Text.PlainText
        color: tag.palette.textTertiary
        font.pointSize: GhostTheme.type9_5
        font.weight: Font.DemiBold
    }
}
