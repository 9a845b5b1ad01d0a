import QtQuick
import CorvelleUI

// The small capitals above each field of the task sheet.
KitText {
    required property hubPalette colors
    textFormat: Text.PlainText
    color: colors.textSecondary
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1.4
    Accessible.ignored: true
}
