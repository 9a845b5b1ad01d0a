import QtQuick
import CorvelleUI

// Offers to share a recorded call with its channel: the label, then Share and Not now.
CardShell {
    id: root
    required property QtObject actions
    property string label
    property string accessibleName

    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "number"
        size: GhostTheme.type11
        weight: Font.DemiBold
    }
    CardText {
        objectName: "share-offer-label"
        text: root.label
    }
    CardText {
        objectName: "share-offer-separator"
        text: "\u00B7"
        font.weight: Font.Normal
        color: GhostTheme.shade(GhostTheme.ink, 0.3)
        Accessible.ignored: true
    }
    TextButton {
        objectName: "share-offer-share"
        anchors.verticalCenter: parent.verticalCenter
        text: "Share"
        font.weight: Font.DemiBold
        color: GhostTheme.accent
        onActivated: root.actions.trigger("onShare")
    }
    TextButton {
        objectName: "share-offer-not-now"
        anchors.verticalCenter: parent.verticalCenter
        text: "Not now"
        font.weight: Font.Medium
        color: GhostTheme.shade(GhostTheme.ink, 0.55)
        onActivated: root.actions.trigger("onNotNow")
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: root.accessibleName
}
