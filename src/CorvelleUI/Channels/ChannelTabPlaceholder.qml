import QtQuick
import CorvelleUI

// A tab whose own view is still to come: a card saying so.
Item {
    id: placeholder
    property hubPalette palette: HubPalettes.day

    HubCardBackground {
        anchors.fill: parent
        palette: placeholder.palette
        radius: 15
    }
    Text {
        objectName: "channel-tab-placeholder"
        anchors.centerIn: parent
        text: "This tab is on its way."
        textFormat: Text.PlainText
        color: placeholder.palette.textSecondary
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
