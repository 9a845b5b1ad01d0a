import QtQuick
import CorvelleUI

// A section card of a page: the hub's card face and, inset 16 on every side, a column of what it
// holds. As tall as its column and insets; `contentWidth` is the column's width.
Item {
    id: card
    required property hubPalette palette
    property real radius: GhostTheme.radius16
    property real inset: GhostTheme.space16
    property alias spacing: content.spacing
    readonly property alias contentWidth: content.width
    default property alias contents: content.data

    implicitHeight: content.implicitHeight + 2 * inset

    HubCardBackground { anchors.fill: parent; palette: card.palette; radius: card.radius }
    Column {
        id: content
        x: card.inset
        y: card.inset
        width: card.width - 2 * card.inset
    }
}
