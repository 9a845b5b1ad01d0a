import QtQuick
import CorvelleUI

// Says that the call was shared, with its own Undo button in place of the label's undo suffix;
// read out with the label whole.
CardShell {
    id: root
    required property QtObject actions
    property string label
    property string shownLabel

    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "checkmark.circle.fill"
        size: GhostTheme.type11
        weight: Font.DemiBold
    }
    CardText {
        objectName: "shared-undo-label"
        text: root.shownLabel
    }
    CardText {
        objectName: "shared-undo-separator"
        text: "\u00B7"
        font.weight: Font.Normal
        color: GhostTheme.shade(GhostTheme.ink, 0.3)
        Accessible.ignored: true
    }
    TextButton {
        objectName: "shared-undo-undo"
        anchors.verticalCenter: parent.verticalCenter
        text: "Undo"
        font.weight: Font.DemiBold
        color: GhostTheme.accent
        onActivated: root.actions.trigger("onUndo")
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: root.label
}
