import QtQuick
import QtQuick.Controls
import CorvelleUI

// The workspaces under the switcher: "All chats", one row per folder (each with its Rename and
// Delete menu) and "New folder…". Every choice closes it first; a click outside closes it too.
// The row under the pointer is tinted; a row that loses the pointer after the next one took it
// leaves the tint where it is.
Popup {
    id: popover
    required property hubPalette palette
    // { id, name } each, in the view model's order.
    property var folders: []
    property string selectedFolderID: ""
    property string hoveredWorkspace: ""
    signal allChosen()
    signal folderChosen(string folderID)
    signal newFolderChosen()
    signal renameFolderChosen(string folderID)
    signal deleteFolderChosen(string folderID)

    width: 232
    padding: GhostTheme.space7
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: hoveredWorkspace = ""

    background: Rectangle {
        radius: GhostTheme.radius12
        color: popover.palette.isDark ? Qt.darker(popover.palette.cardFill, 1.1) : "#ffffff"
        border.width: 1
        border.color: popover.palette.cardHairline
    }

    component WorkspaceRow: HubButton {
        id: workspaceRow
        property string rowKey
        property string title
        property string symbol
        property bool isSelected: false
        signal chosen()
        signal menuRequested(real x, real y)
        width: popover.availableWidth
        implicitHeight: Math.max(16, label.implicitHeight) + 14
        accessibleName: title
        selected: isSelected
        onHoveredChanged: {
            if (hovered)
                popover.hoveredWorkspace = rowKey
            else if (popover.hoveredWorkspace === rowKey)
                popover.hoveredWorkspace = ""
        }
        onClicked: {
            popover.close()
            workspaceRow.chosen()
        }
        background: Rectangle {
            radius: GhostTheme.radius7
            color: popover.hoveredWorkspace === workspaceRow.rowKey
                ? Qt.rgba(popover.palette.accent.r, popover.palette.accent.g, popover.palette.accent.b, 0.12)
                : "transparent"
        }
        contentItem: Item {
            SymbolGlyph {
                id: glyph
                x: 8
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                symbol: workspaceRow.symbol
                size: GhostTheme.type12
                weight: Font.Medium
                color: workspaceRow.isSelected ? popover.palette.accent : popover.palette.textSecondary
            }
            KitText {
                id: label
                anchors.left: glyph.right
                anchors.leftMargin: GhostTheme.space9
                anchors.right: check.left
                anchors.rightMargin: GhostTheme.space6
                anchors.verticalCenter: parent.verticalCenter
                text: workspaceRow.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: popover.palette.textPrimary
                font.pointSize: GhostTheme.type12_5
                font.weight: workspaceRow.isSelected ? Font.DemiBold : Font.Medium
            }
            SymbolGlyph {
                id: check
                anchors.right: parent.right
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: parent.verticalCenter
                visible: workspaceRow.isSelected
                symbol: "checkmark"
                size: GhostTheme.type10
                weight: Font.Bold
                color: popover.palette.accent
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => workspaceRow.menuRequested(eventPoint.position.x, eventPoint.position.y)
        }
    }
    component Divider: Item {
        width: popover.availableWidth
        height: 11
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: popover.palette.hairline
            opacity: 0.12
        }
    }

    contentItem: Column {
        spacing: GhostTheme.space1
        WorkspaceRow {
            objectName: "workspace-all"
            rowKey: "all"
            title: "All chats"
            symbol: "tray.full"
            isSelected: popover.selectedFolderID.length === 0
            onChosen: popover.allChosen()
        }
        Divider {
            visible: popover.folders.length > 0
        }
        Repeater {
            model: popover.folders
            WorkspaceRow {
                required property var modelData
                objectName: "workspace-folder-" + modelData.id
                rowKey: modelData.id
                title: modelData.name
                symbol: "folder"
                isSelected: popover.selectedFolderID === modelData.id
                onChosen: popover.folderChosen(modelData.id)
                onMenuRequested: (x, y) => {
                    folderMenu.folderID = modelData.id
                    folderMenu.popup(this, x, y)
                }
            }
        }
        Divider {}
        WorkspaceRow {
            objectName: "workspace-new"
            rowKey: "new"
            title: "New folder\u2026"
            symbol: "folder.badge.plus"
            onChosen: popover.newFolderChosen()
        }
    }

    Menu {
        id: folderMenu
        objectName: "folder-menu"
        property string folderID: ""
        MenuItem {
            objectName: "folder-menu-rename"
            text: "Rename"
            onTriggered: {
                const id = folderMenu.folderID
                popover.close()
                popover.renameFolderChosen(id)
            }
        }
        MenuItem {
            objectName: "folder-menu-delete"
            text: "Delete"
            onTriggered: {
                const id = folderMenu.folderID
                popover.close()
                popover.deleteFolderChosen(id)
            }
        }
    }
}
