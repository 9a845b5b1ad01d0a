import QtQuick
import CorvelleUI

// The small upper-case caption over a card's field.
Text {
    required property var palette
    property string label
    text: label.toUpperCase()
    textFormat: Text.PlainText
    color: palette.textTertiary
    font.family: GhostTheme.fontFamily
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1
    Accessible.ignored: true
}
