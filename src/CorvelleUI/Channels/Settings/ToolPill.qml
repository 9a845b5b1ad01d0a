import QtQuick
import CorvelleUI

// The playbook tools' royal capsule: a symbol and a title.
HubButton {
    id: pill
    property hubPalette colors: HubPalettes.day
    property string symbol
    implicitHeight: 26
    implicitWidth: pillRow.implicitWidth + 20
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(pill.colors.royal.r, pill.colors.royal.g, pill.colors.royal.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(pill.colors.royal.r, pill.colors.royal.g, pill.colors.royal.b, pill.activeFocus ? 0.8 : 0.35)
    }
    contentItem: Row {
        id: pillRow
        leftPadding: GhostTheme.space10
        spacing: GhostTheme.space5
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.symbol
            size: GhostTheme.type10
            weight: Font.DemiBold
            color: pill.colors.royal
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            color: pill.colors.royal
            font.pointSize: GhostTheme.type11_5
            font.weight: Font.DemiBold
        }
    }
}
