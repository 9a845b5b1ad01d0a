import QtQuick
import CorvelleUI

// An editor's Cancel and its save button ("Add" for a new item, "Save" for a stored one) at
// the trailing edge. Cancel is never disabled, also while a save runs.
Item {
    id: buttons
    property hubPalette colors: HubPalettes.day
    property bool isNew: true
    property bool canSave: true
    property string saveID
    signal cancel()
    signal save()
    width: parent ? parent.width : 0
    height: saveButton.height
    Row {
        anchors.right: parent.right
        spacing: GhostTheme.space8
        SettingsPillButton {
            anchors.verticalCenter: parent.verticalCenter
            colors: buttons.colors
            text: "Cancel"
            onClicked: buttons.cancel()
        }
        SettingsPillButton {
            id: saveButton
            objectName: buttons.saveID
            colors: buttons.colors
            kind: "accent"
            text: buttons.isNew ? "Add" : "Save"
            enabled: buttons.canSave
            onClicked: buttons.save()
        }
    }
}
