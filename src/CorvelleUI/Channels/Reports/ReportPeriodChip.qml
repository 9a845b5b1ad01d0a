import QtQuick
import CorvelleUI

// A report's period ("Week 51, 2026", "Ad-hoc") with a calendar, on a faint capsule.
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string period: "Ad-hoc"

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22
    radius: height / 2
    color: chip.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
    border.width: 1
    border.color: chip.palette.cardHairline
    Accessible.ignored: true

    Row {
        id: row
        anchors.centerIn: parent
        spacing: GhostTheme.space4
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "calendar"
            size: GhostTheme.type9
            color: chip.palette.textTertiary
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.period
            textFormat: Text.PlainText
            color: chip.palette.textTertiary
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
        }
    }
}
