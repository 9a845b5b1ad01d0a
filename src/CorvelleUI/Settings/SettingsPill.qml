import QtQuick
import CorvelleUI

// The settings' two pill buttons: primary (white on royal) and secondary (an outline). The whole
// capsule takes the pointer; dimmed while disabled.
HubButton {
    id: pill
    property hubPalette palette: HubPalettes.day
    property bool primary: true
    // A symbol after the text (none: the text alone).
    property string symbol

    height: 28
    leftPadding: primary ? 14 : 12
    rightPadding: primary ? 14 : 12
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: height / 2
        antialiasing: true
        color: pill.primary ? pill.palette.royal : "transparent"
        border.width: pill.primary ? 0 : 1
        border.color: pill.palette.cardHairline
    }
    contentItem: Row {
        spacing: GhostTheme.space6
        KitText {
            height: parent.height
            text: pill.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: pill.primary ? "white" : pill.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            font.weight: pill.primary ? Font.DemiBold : Font.Medium
            Accessible.ignored: true
        }
        SymbolGlyph {
            visible: pill.symbol.length > 0
            height: parent.height
            symbol: pill.symbol
            size: GhostTheme.type10
            weight: Font.DemiBold
            color: pill.primary ? "white" : pill.palette.accentBright
        }
    }
}
