import QtQuick
import CorvelleUI

// One of the pager's arrows: a 26 × 26 button whose whole square takes the click, dimmed and
// unresponsive while disabled. "chevron.left" reads "Previous page", any other symbol "Next
// page".
HubButton {
    id: arrow
    required property hubPalette palette
    property string symbol
    width: 26
    height: 26
    accessibleName: symbol === "chevron.left" ? "Previous page" : "Next page"
    contentItem: SymbolGlyph {
        symbol: arrow.symbol
        size: GhostTheme.type11
        weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        color: arrow.enabled ? arrow.palette.textSecondary : arrow.palette.textTertiary
        opacity: arrow.enabled ? 1 : 0.35
    }
}
