import QtQuick
import CorvelleUI

// The small upper-case caption over a card's field.
KitText {
    required property var palette
    property string label
    text: label.toUpperCase()
    textFormat: Text.PlainText
    color: palette.textTertiary
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1
    Accessible.ignored: true
}
