import QtQuick
import CorvelleUI

// A small capsule button of the call page: a symbol and a text on a faint capsule of the
// palette's hairline with a fainter edge inside it. The whole capsule takes the pointer.
HubButton {
    id: pill
    required property hubPalette palette
    property string symbol
    property color symbolColor: palette.accentBright
    property color textColor: palette.textPrimary
    property real textSize: 11
    property int textWeight: Font.DemiBold
    property real pillHeight: 30
    property real sidePadding: 12

    implicitHeight: pillHeight
    leftPadding: sidePadding
    rightPadding: sidePadding
    background: Rectangle {
        radius: height / 2
        color: GhostTheme.shade(pill.palette.hairline, 0.06)
        border.width: 1
        border.color: GhostTheme.shade(pill.palette.hairline, 0.12)
        antialiasing: true
    }
    contentItem: Row {
        spacing: GhostTheme.space5
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.symbol.length > 0
            symbol: pill.symbol
            size: GhostTheme.type11
            weight: Font.Bold
            color: pill.symbolColor
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            color: pill.textColor
            font.pointSize: GhostTheme.points(pill.textSize)
            font.weight: pill.textWeight
        }
    }
}
