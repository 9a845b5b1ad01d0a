import QtQuick
import CorvelleUI

// One recipient of the recap sheet: its address on a royal capsule; a click anywhere on it
// removes it.
HubButton {
    id: chip
    required property hubPalette palette
    required property string address
    objectName: "email-recap-chip-" + address
    accessibleName: "Remove " + address
    height: 26
    leftPadding: GhostTheme.space9
    rightPadding: GhostTheme.space9
    background: Rectangle {
        radius: height / 2
        color: chip.palette.royal
        antialiasing: true
    }
    contentItem: Row {
        spacing: GhostTheme.space5
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "envelope"
            size: GhostTheme.type9
            weight: Font.DemiBold
            color: "white"
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.address
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: "white"
            font.pointSize: GhostTheme.type11_5
            font.weight: Font.DemiBold
        }
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "xmark"
            size: GhostTheme.type8
            weight: Font.Bold
            color: Qt.rgba(1, 1, 1, 0.75)
        }
    }
}
