import QtQuick
import QtQuick.Controls
import CorvelleUI

// One note of the notepad's list: its title, time and first line, highlighted while selected,
// with the note's menu on a right click (move to a folder, delete).
HubButton {
    id: noteRow
    required property string rowId
    required property string title
    required property string timeLabel
    required property string preview
    required property string folderID
    required property int index
    required property hubPalette colors
    // The notepad's model (NotepadViewModel).
    required property QtObject notepad
    property bool chosen: false
    objectName: "note-row-" + index
    width: ListView.view.width
    height: rowColumn.implicitHeight + 18
    accessibleName: title
    selected: chosen
    background: Rectangle {
        radius: GhostTheme.radius11
        visible: noteRow.selected
        color: noteRow.colors.navPillFill
        border.width: 1
        border.color: noteRow.colors.navPillEdge
    }
    contentItem: Item {
        Column {
            id: rowColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: GhostTheme.space12
            anchors.rightMargin: GhostTheme.space12
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space3
            KitText {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: noteRow.title
                textFormat: Text.PlainText
                color: noteRow.colors.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
            }
            KitText {
                text: noteRow.timeLabel
                textFormat: Text.PlainText
                color: noteRow.colors.textTertiary
                font.pointSize: GhostTheme.type10_5
            }
            KitText {
                objectName: "note-preview"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: noteRow.preview.length > 0 ? noteRow.preview : "—"
                textFormat: Text.PlainText
                color: noteRow.colors.textSecondary
                font.pointSize: GhostTheme.type11_5
            }
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: noteMenu.popup()
    }
    Menu {
        id: noteMenu
        objectName: "note-menu"
        Menu {
            title: "Move to folder"
            MenuItem {
                text: "Remove from folder"
                visible: noteRow.folderID.length > 0
                height: visible ? implicitHeight : 0
                onTriggered: noteRow.notepad.assignFolder(noteRow.rowId, "")
            }
            MenuItem {
                text: "No folders yet"
                enabled: false
                visible: noteRow.notepad.folders.rows.count === 0
                height: visible ? implicitHeight : 0
            }
            Repeater {
                model: noteRow.notepad.folders.rows
                MenuItem {
                    required property string rowId
                    required property string name
                    text: name
                    checkable: true
                    checked: noteRow.folderID === rowId
                    onTriggered: noteRow.notepad.assignFolder(noteRow.rowId, rowId)
                }
            }
        }
        MenuItem {
            text: "Delete note"
            onTriggered: noteRow.notepad.deleteNote(noteRow.rowId)
        }
    }
}
