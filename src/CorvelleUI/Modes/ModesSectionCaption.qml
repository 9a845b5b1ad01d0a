import QtQuick
import CorvelleUI

// "BUILT-IN" and "YOUR MODES" over the mode list's sections.
KitText {
    property hubPalette palette: HubPalettes.day
    property string title
    topPadding: GhostTheme.space10
    leftPadding: GhostTheme.space6
    text: title
    textFormat: Text.PlainText
    color: palette.textSecondary
    font.pointSize: GhostTheme.type10_5
    font.weight: Font.DemiBold
    font.letterSpacing: 1.5
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
