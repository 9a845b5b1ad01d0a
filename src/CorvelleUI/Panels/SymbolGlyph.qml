import QtQuick
import CorvelleUI

// A symbol of the design's names, drawn from the symbol font; an unknown name draws nothing.
// `size` is a step of `GhostTheme`'s type scale (or a size computed from one); the glyph is set
// 15 % larger than text of that size.
Text {
    property string symbol
    property real size: GhostTheme.type12
    property int weight: Font.Normal
    // No name draws nothing, quietly (a glyph whose name is still to come).
    text: symbol.length > 0 ? GhostTheme.glyph(symbol) : ""
    textFormat: Text.PlainText
    color: GhostTheme.accent
    font.family: GhostTheme.symbolFontFamily
    font.pointSize: size * 1.15
    font.weight: weight
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
