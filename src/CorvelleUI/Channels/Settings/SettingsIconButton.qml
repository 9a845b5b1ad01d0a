import QtQuick
import CorvelleUI

// A row's round symbol button (edit, delete): the symbol in `tint` on a faint circle of it.
HubButton {
    id: iconButton
    property string symbol
    property color tint: "black"
    property bool dimmed: false
    implicitWidth: 26
    implicitHeight: 26
    background: Rectangle {
        radius: GhostTheme.radius13
        color: Qt.rgba(iconButton.tint.r, iconButton.tint.g, iconButton.tint.b, 0.1)
    }
    contentItem: SymbolGlyph {
        symbol: iconButton.symbol
        size: GhostTheme.type12
        weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        color: Qt.rgba(iconButton.tint.r, iconButton.tint.g, iconButton.tint.b, iconButton.dimmed ? 0.4 : 1)
    }
}
