import QtQuick
import CorvelleUI

// An editor's small upper-case caption over its field.
KitText {
    property hubPalette colors: HubPalettes.day
    textFormat: Text.PlainText
    color: colors.textSecondary
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1.4
    Accessible.ignored: true
}
