import QtQuick
import CorvelleUI

// The heading row of a call page's topic: a symbol in its colour and a bold title.
Row {
    id: heading
    required property hubPalette palette
    property string symbol
    property color symbolColor
    property string title
    property color titleColor: palette.textPrimary
    spacing: GhostTheme.space9
    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        visible: heading.symbol.length > 0
        symbol: heading.symbol
        size: GhostTheme.type15
        weight: Font.DemiBold
        color: heading.symbolColor
    }
    KitText {
        objectName: "topic-heading"
        anchors.verticalCenter: parent.verticalCenter
        text: heading.title
        textFormat: Text.PlainText
        color: heading.titleColor
        font.pointSize: GhostTheme.type16
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: heading.title
    }
}
