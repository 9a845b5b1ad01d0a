import QtQuick
import CorvelleUI

// One card of the dashboard: its title in upper case (11-point semibold, spaced 1.4) over the
// section's body, 12 apart, with 16 points of padding on the hub's card surface. A container of
// its children for assistive technology, named by its title.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property string title
    default property alias body: column.data

    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title

    HubCardBackground {
        anchors.fill: parent
        palette: card.palette
        radius: GhostTheme.radius15
    }
    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: GhostTheme.space12
        KitText {
            objectName: "section-heading"
            text: card.title
            textFormat: Text.PlainText
            font.capitalization: Font.AllUppercase
            color: card.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.4
            Accessible.role: Accessible.Heading
            Accessible.name: card.title
        }
    }
}
