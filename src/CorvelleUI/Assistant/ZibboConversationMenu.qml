import QtQuick
import QtQuick.Controls
import CorvelleUI

// A conversation's menu on the assistant page: Rename, "Move to folder" (out of its folder when
// it has one, into each folder, the one holding it checked) and Delete. Nothing asks first.
Menu {
    id: conversationMenu
    objectName: "conversation-menu"
    property string conversationID: ""
    property string folderID: ""
    // { id, name } each.
    property var folders: []
    signal renameChosen(string conversationID)
    signal moveChosen(string conversationID, string folderID)
    signal deleteChosen(string conversationID)

    MenuItem {
        objectName: "conversation-menu-rename"
        text: "Rename"
        onTriggered: conversationMenu.renameChosen(conversationMenu.conversationID)
    }
    Menu {
        id: moveMenu
        objectName: "conversation-menu-move"
        title: "Move to folder"
        MenuItem {
            objectName: "conversation-menu-unfile"
            text: "Remove from folder"
            visible: conversationMenu.folderID.length > 0
            height: visible ? implicitHeight : 0
            onTriggered: conversationMenu.moveChosen(conversationMenu.conversationID, "")
        }
        MenuItem {
            objectName: "conversation-menu-no-folders"
            text: "No folders yet"
            enabled: false
            visible: conversationMenu.folders.length === 0
            height: visible ? implicitHeight : 0
        }
        Instantiator {
            model: conversationMenu.folders
            delegate: MenuItem {
                required property var modelData
                objectName: "conversation-menu-folder-" + (modelData ? modelData.id : "")
                text: modelData ? modelData.name : ""
                checkable: true
                checked: modelData !== null && conversationMenu.folderID === modelData.id
                onTriggered: {
                    // The check shows where the conversation is, not the last pick.
                    checked = Qt.binding(() => modelData !== null && conversationMenu.folderID === modelData.id)
                    conversationMenu.moveChosen(conversationMenu.conversationID, modelData.id)
                }
            }
            onObjectAdded: (index, object) => moveMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => moveMenu.removeItem(object)
        }
    }
    MenuItem {
        objectName: "conversation-menu-delete"
        text: "Delete"
        onTriggered: conversationMenu.deleteChosen(conversationMenu.conversationID)
    }
}
