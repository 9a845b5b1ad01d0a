import QtQuick
import CorvelleUI

// The label of a channel page's small icon buttons and menus: the symbol at 12 semibold in the
// palette's textSecondary, centred in a fixed frame ("ellipsis" 20 × 18, "xmark" 24 × 24).
Item {
    id: label
    property hubPalette palette: HubPalettes.day
    property string symbol: "ellipsis"

    implicitWidth: 20
    implicitHeight: 18
    Accessible.ignored: true

    SymbolGlyph {
        anchors.centerIn: parent
        symbol: label.symbol
        size: GhostTheme.type12
        weight: Font.DemiBold
        color: label.palette.textSecondary
    }
}
