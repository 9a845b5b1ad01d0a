import QtQuick
import CorvelleUI

// A card's caps caption: 10.5 semibold, tracked 1.5, in the secondary text colour.
KitText {
    required property hubPalette palette
    textFormat: Text.PlainText
    color: palette.textSecondary
    font.pointSize: GhostTheme.type10_5
    font.weight: Font.DemiBold
    font.letterSpacing: 1.5
    Accessible.ignored: true
}
