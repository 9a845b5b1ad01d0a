import QtQuick
import CorvelleUI

// The caption over a block of a pane, shown in capitals.
KitText {
    property hubPalette palette: HubPalettes.day
    property string title
    text: title.toUpperCase()
    textFormat: Text.PlainText
    color: palette.textSecondary
    font.pointSize: GhostTheme.type10_5
    font.weight: Font.DemiBold
    font.letterSpacing: 1.2
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
