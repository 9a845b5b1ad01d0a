import QtQuick
import CorvelleUI

// The label of a call-to-action button: its symbol (none while `symbol` is empty) and its title,
// semibold, white on the night palette and the call-to-action text colour by day.
Row {
    id: label
    property hubPalette palette: HubPalettes.day
    property string symbol
    property string title
    readonly property color ink: palette.isDark ? "white" : palette.ctaText

    spacing: GhostTheme.space6
    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        visible: label.symbol.length > 0
        symbol: label.symbol
        size: GhostTheme.type11
        weight: Font.DemiBold
        color: label.ink
    }
    KitText {
        anchors.verticalCenter: parent.verticalCenter
        text: label.title
        textFormat: Text.PlainText
        color: label.ink
        font.pointSize: GhostTheme.type12_5
        font.weight: Font.DemiBold
    }
}
