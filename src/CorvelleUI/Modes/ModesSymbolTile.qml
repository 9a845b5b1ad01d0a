import QtQuick
import CorvelleUI

// A square tile with a symbol at its centre: the accent faintly behind, its edge a little
// stronger; the symbol in the bright accent (white on the night palette). Hidden from
// assistive technology: the row or header beside it says what it is.
Rectangle {
    id: tile
    property hubPalette palette: HubPalettes.day
    property string symbol
    property real size: 28
    property real glyphSize: GhostTheme.type12
    property real cornerRadius: 9

    width: size
    height: size
    radius: cornerRadius
    antialiasing: true
    color: GhostTheme.shade(palette.accent, palette.isDark ? 0.24 : 0.14)
    border.width: 1
    border.color: GhostTheme.shade(palette.accent, palette.isDark ? 0.32 : 0.22)
    Accessible.ignored: true

    SymbolGlyph {
        anchors.centerIn: parent
        symbol: tile.symbol
        size: tile.glyphSize
        weight: Font.DemiBold
        color: tile.palette.isDark ? Qt.rgba(1, 1, 1, 0.85) : tile.palette.accentBright
    }
}
