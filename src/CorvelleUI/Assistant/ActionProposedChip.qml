import QtQuick
import CorvelleUI

// The label shown for an e-mail or event draft where there is nothing to act with:
// "Email drafted ✦" or "Event drafted ✦" in the accent, on a capsule of the accent.
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string kind: "email" // or "event"

    objectName: "action-proposed-chip"
    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 14
    radius: height / 2
    antialiasing: true
    color: GhostTheme.shade(palette.accent, palette.isDark ? 0.14 : 0.10)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Row {
        id: content
        anchors.centerIn: parent
        spacing: GhostTheme.space6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.kind === "event" ? "calendar" : "envelope"
            size: GhostTheme.type11
            weight: Font.DemiBold
            color: chip.palette.accent
        }
        Text {
            id: label
            objectName: "action-proposed-chip-text"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.kind === "event" ? "Event drafted \u2726" : "Email drafted \u2726"
            textFormat: Text.PlainText
            color: chip.palette.accent
            font.pointSize: GhostTheme.type12
            font.weight: Font.Medium
        }
    }
}
