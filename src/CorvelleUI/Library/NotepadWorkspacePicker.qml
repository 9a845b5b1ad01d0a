import QtQuick
import QtQuick.Controls
import CorvelleUI

// The top of the notes' column: the workspace button (all notes or one folder, with its count)
// and its popover of folders, or in its place the inline editor of a folder's name.
Item {
    id: picker
    required property hubPalette palette
    // The notepad's model (NotepadViewModel) and the page's state (NotepadPageState).
    required property QtObject model
    required property NotepadPageState pageState
    property bool showWorkspaces: false
    implicitHeight: 42

    function startCreatingFolder() {
        picker.showWorkspaces = false
        picker.pageState.startCreatingFolder()
        folderField.forceActiveFocus()
    }
    function startRenamingFolder(id) {
        picker.showWorkspaces = false
        picker.pageState.startRenamingFolder(id)
        if (picker.pageState.folderEdit.length > 0)
            folderField.forceActiveFocus()
    }

    HubButton {
        id: workspaceButton
        objectName: "workspace-button"
        visible: picker.pageState.folderEdit.length === 0
        accessibleName: "Workspace: " + picker.pageState.workspaceTitle
        anchors.left: parent.left
        anchors.right: parent.right
        height: 42
        onClicked: picker.showWorkspaces = true
        background: Rectangle {
            radius: GhostTheme.radius11
            color: picker.palette.cardFill
            border.width: 1
            border.color: picker.palette.cardHairline
        }
        contentItem: Item {
            Rectangle {
                id: workspaceTile
                anchors.left: parent.left
                anchors.leftMargin: GhostTheme.space9
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: GhostTheme.radius7
                color: GhostTheme.shade(picker.palette.accent, picker.palette.isDark ? 0.22 : 0.14)
                SymbolGlyph {
                    anchors.centerIn: parent
                    symbol: "folder.fill"
                    size: GhostTheme.type12
                    color: picker.palette.accent
                }
            }
            Column {
                anchors.left: workspaceTile.right
                anchors.leftMargin: GhostTheme.space9
                anchors.right: chevron.left
                anchors.rightMargin: GhostTheme.space4
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space1
                KitText {
                    objectName: "workspace-title"
                    width: parent.width
                    elide: Text.ElideRight
                    text: picker.pageState.workspaceTitle
                    textFormat: Text.PlainText
                    color: picker.palette.textPrimary
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
                KitText {
                    objectName: "workspace-count"
                    text: picker.pageState.workspaceCountLabel
                    textFormat: Text.PlainText
                    color: picker.palette.textTertiary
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
                color: picker.palette.textTertiary
            }
        }
    }

    Rectangle {
        id: folderEditor
        objectName: "folder-editor"
        visible: picker.pageState.folderEdit.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        height: 42
        radius: GhostTheme.radius11
        color: picker.palette.cardFill
        border.width: 1
        border.color: GhostTheme.shade(picker.palette.accent, 0.55)
        Rectangle {
            id: editorTile
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space9
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: GhostTheme.radius7
            color: GhostTheme.shade(picker.palette.accent, picker.palette.isDark ? 0.22 : 0.14)
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: "folder.badge.plus"
                size: GhostTheme.type11
                color: picker.palette.accent
            }
        }
        KitTextField {
            id: folderField
            objectName: "folder-field"
            anchors.left: editorTile.right
            anchors.leftMargin: GhostTheme.space9
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space9
            anchors.verticalCenter: parent.verticalCenter
            background: null
            placeholderText: picker.pageState.folderEdit === "renaming" ? "Rename folder" : "New folder name"
            placeholderTextColor: picker.palette.textTertiary
            text: picker.pageState.folderDraft
            onTextEdited: picker.pageState.folderDraft = text
            color: picker.palette.textPrimary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
            Accessible.name: placeholderText
            onAccepted: picker.pageState.commitFolderEdit()
            onActiveFocusChanged: if (!activeFocus) picker.pageState.commitFolderEdit()
            Keys.onEscapePressed: picker.pageState.cancelFolderEdit()
            FocusRing {
                shown: folderField.activeFocus
                controlRadius: GhostTheme.radius7
            }
        }
    }

    // Keeps one row hovered while the pointer passes from row to row.
    RowPointerState { id: workspacePointer }

    Popup {
        id: workspaces
        objectName: "workspace-popover"
        parent: workspaceButton
        y: workspaceButton.height + 6
        width: 232
        padding: GhostTheme.space7
        visible: picker.showWorkspaces
        onClosed: picker.showWorkspaces = false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: GhostTheme.radius12
            color: picker.palette.cardFill
            border.width: 1
            border.color: picker.palette.cardHairline
        }
        contentItem: Column {
            spacing: GhostTheme.space1
            NotepadWorkspaceRow {
                colors: picker.palette
                pointer: workspacePointer
                key: "all"
                title: "All notes"
                symbol: "tray.full"
                chosen: picker.model.folders.selectedID.length === 0
                onClicked: { picker.showWorkspaces = false; picker.model.folders.selectedID = "" }
            }
            Rectangle {
                visible: picker.model.folders.rows.count > 0
                width: parent.width
                height: 11
                color: "transparent"
                Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: GhostTheme.shade(picker.palette.hairline, 0.1) }
            }
            Repeater {
                model: picker.model.folders.rows
                NotepadWorkspaceRow {
                    id: folderRow
                    required property string rowId
                    required property string name
                    colors: picker.palette
                    pointer: workspacePointer
                    key: rowId
                    title: name
                    symbol: "folder"
                    chosen: picker.model.folders.selectedID === rowId
                    onClicked: { picker.showWorkspaces = false; picker.model.folders.selectedID = folderRow.rowId }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: folderMenu.popup()
                    }
                    Menu {
                        id: folderMenu
                        objectName: "folder-menu"
                        MenuItem { text: "Rename"; onTriggered: picker.startRenamingFolder(folderRow.rowId) }
                        MenuItem {
                            text: "Delete"
                            onTriggered: { picker.showWorkspaces = false; picker.model.deleteFolder(folderRow.rowId) }
                        }
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 11
                color: "transparent"
                Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: GhostTheme.shade(picker.palette.hairline, 0.1) }
            }
            NotepadWorkspaceRow {
                colors: picker.palette
                pointer: workspacePointer
                key: "new"
                title: "New folder…"
                symbol: "folder.badge.plus"
                chosen: false
                onClicked: picker.startCreatingFolder()
            }
        }
    }
}
