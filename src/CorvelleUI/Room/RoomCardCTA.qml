import QtQuick
import CorvelleUI

// A card's call to action: its label and a chevron in royal; the whole row takes the click.
HubButton {
    id: cta
    required property hubPalette palette
    property string label
    accessibleName: label
    contentItem: Row {
        spacing: GhostTheme.space4
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: cta.label
            textFormat: Text.PlainText
            color: cta.palette.royal
            font.pointSize: GhostTheme.type11_5
            font.weight: Font.DemiBold
        }
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.right"
            size: GhostTheme.type9
            weight: Font.Bold
            color: cta.palette.royal
        }
    }
    background: Item {}
}
