import QtQuick
import CorvelleUI

// The assistant page's current workspace: the folder tile, the workspace's name over its count
// of chats, and the up-down chevron; pressing it opens the workspaces.
HubButton {
    id: switcher
    required property hubPalette palette
    property string workspaceName
    property string countText

    accessibleName: "Workspace: " + switcher.workspaceName
    implicitHeight: 28 + 14

    background: Rectangle {
        radius: GhostTheme.radius11
        color: switcher.palette.cardFill
        border.width: 1
        border.color: switcher.palette.cardHairline
    }
    contentItem: Item {
        Rectangle {
            id: tile
            x: 9
            width: 28
            height: 28
            radius: GhostTheme.radius7
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(switcher.palette.accent.r, switcher.palette.accent.g, switcher.palette.accent.b,
                switcher.palette.isDark ? 0.22 : 0.14)
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: "folder.fill"
                size: GhostTheme.type12
                weight: Font.DemiBold
                color: switcher.palette.accent
            }
        }
        Column {
            anchors.left: tile.right
            anchors.leftMargin: GhostTheme.space9
            anchors.right: chevron.left
            anchors.rightMargin: GhostTheme.space4
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space1
            KitText {
                objectName: "workspace-name"
                width: parent.width
                text: switcher.workspaceName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: switcher.palette.textPrimary
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.DemiBold
            }
            KitText {
                objectName: "workspace-count"
                width: parent.width
                text: switcher.countText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: switcher.palette.textTertiary
                font.pointSize: GhostTheme.type10
            }
        }
        SymbolGlyph {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space9
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            size: GhostTheme.type10
            weight: Font.DemiBold
            color: switcher.palette.textTertiary
        }
    }
}
