import QtQuick
import CorvelleUI

// A week button's label: the chevron in 12-point semibold on a 28-point circle with the faint
// fill and a hairline border.
Item {
    id: icon
    property hubPalette palette: HubPalettes.day
    property string symbol
    property color fill: "transparent"

    implicitWidth: 28
    implicitHeight: 28
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: icon.fill
        border.width: 1
        border.color: icon.palette.cardHairline
    }
    SymbolGlyph {
        anchors.centerIn: parent
        symbol: icon.symbol
        size: GhostTheme.type12
        weight: Font.DemiBold
        color: icon.palette.textSecondary
    }
}
