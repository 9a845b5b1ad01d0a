import QtQuick
import CorvelleUI

// An editor's small upper-case caption over its field.
Text {
    property hubPalette colors: HubPalettes.day
    textFormat: Text.PlainText
    color: colors.textSecondary
    font.family: GhostTheme.fontFamily
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1.4
    Accessible.ignored: true
}
