import QtQuick
import CorvelleUI

// "Built-in" with a lock, or "Yours".
Rectangle {
    id: badge
    property hubPalette palette: HubPalettes.day
    property bool builtin: false

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 21
    radius: height / 2
    antialiasing: true
    color: GhostTheme.shade(palette.textPrimary, 0.06)
    border.width: 1
    border.color: palette.cardHairline
    Accessible.role: Accessible.StaticText
    Accessible.name: builtin ? "Built-in" : "Yours"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: GhostTheme.space4
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.builtin
            symbol: "lock.fill"
            size: GhostTheme.type8
            weight: Font.Bold
            color: badge.palette.textSecondary
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.builtin ? "Built-in" : "Yours"
            textFormat: Text.PlainText
            color: badge.palette.textSecondary
            font.pointSize: GhostTheme.type10
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
            Accessible.ignored: true
        }
    }
}
