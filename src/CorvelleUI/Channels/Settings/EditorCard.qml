import QtQuick
import CorvelleUI

// The open editor's card: its fields stacked 12 apart on a faint rounded fill.
Rectangle {
    id: card
    property hubPalette colors: HubPalettes.day
    default property alias content: column.data
    width: parent ? parent.width : 0
    height: column.implicitHeight + 24
    radius: GhostTheme.radius10
    color: colors.isDark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0.16, 0.17, 0.25, 0.03)
    border.width: 1
    border.color: colors.cardHairline
    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: GhostTheme.space12
    }
}
