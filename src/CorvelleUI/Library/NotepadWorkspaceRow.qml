import QtQuick
import CorvelleUI

// One row of the workspace popover: all notes, a folder, or "New folder…". The row under the
// pointer comes from the popover's pointer state, so that only one row shows hovered.
HubButton {
    id: workspaceRow
    required property hubPalette colors
    required property RowPointerState pointer
    property string key
    property string title
    property string symbol
    property bool chosen: false
    objectName: "workspace-" + key
    accessibleName: title
    selected: chosen
    width: 218
    height: 30
    onHoveredChanged: hovered ? pointer.enter(key) : pointer.leave(key)
    background: Rectangle {
        radius: GhostTheme.radius7
        color: workspaceRow.pointer.hoveredID === workspaceRow.key ? GhostTheme.shade(workspaceRow.colors.accent, 0.12) : "transparent"
    }
    contentItem: Item {
        SymbolGlyph {
            id: rowSymbol
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space8
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            symbol: workspaceRow.symbol
            size: GhostTheme.type12
            color: workspaceRow.chosen ? workspaceRow.colors.accent : workspaceRow.colors.textSecondary
        }
        KitText {
            anchors.left: rowSymbol.right
            anchors.leftMargin: GhostTheme.space9
            anchors.right: check.left
            anchors.rightMargin: GhostTheme.space6
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: workspaceRow.title
            textFormat: Text.PlainText
            color: workspaceRow.colors.textPrimary
            font.pointSize: GhostTheme.type12_5
            font.weight: workspaceRow.chosen ? Font.DemiBold : Font.Medium
        }
        SymbolGlyph {
            id: check
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space8
            anchors.verticalCenter: parent.verticalCenter
            visible: workspaceRow.chosen
            symbol: "checkmark"
            size: GhostTheme.type10
            color: workspaceRow.colors.accent
        }
    }
}
