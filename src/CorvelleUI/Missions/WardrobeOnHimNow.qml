import QtQuick
import CorvelleUI

// The "on him now" mark of the coat he wears.
Row {
    property hubPalette palette: HubPalettes.day
    spacing: GhostTheme.space5
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: GhostTheme.glyph("checkmark.circle.fill")
        font.family: GhostTheme.symbolFontFamily
        font.pointSize: GhostTheme.type10
        color: parent.palette.royal
    }
    KitText {
        anchors.verticalCenter: parent.verticalCenter
        text: "on him now"
        textFormat: Text.PlainText
        color: parent.palette.royal
        font.pointSize: GhostTheme.type11
        font.weight: Font.Medium
    }
}
