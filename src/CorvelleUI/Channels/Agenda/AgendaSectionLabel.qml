import QtQuick
import CorvelleUI

// A section label of the meeting editor: upper case, 10-point semibold, tracked 1.4.
KitText {
    property hubPalette palette: HubPalettes.day
    textFormat: Text.PlainText
    color: palette.textSecondary
    font.pointSize: GhostTheme.type10
    font.weight: Font.DemiBold
    font.letterSpacing: 1.4
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
