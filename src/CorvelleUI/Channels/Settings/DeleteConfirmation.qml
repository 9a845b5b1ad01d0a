import QtQuick
import CorvelleUI

// A row's "Delete this …?" with Cancel and Delete; Delete is disabled while the deletion runs.
Item {
    id: confirmation
    property hubPalette colors: HubPalettes.day
    property string question
    property bool busy: false
    property string confirmID
    signal cancel()
    signal confirm()
    width: parent ? parent.width : 0
    height: visible ? 36 : 0
    KitText {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: confirmation.question
        textFormat: Text.PlainText
        color: confirmation.colors.textSecondary
        font.pointSize: GhostTheme.type12
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space8
        SettingsPillButton {
            colors: confirmation.colors
            text: "Cancel"
            onClicked: confirmation.cancel()
        }
        SettingsPillButton {
            objectName: confirmation.confirmID
            colors: confirmation.colors
            kind: "destructive"
            text: "Delete"
            enabled: !confirmation.busy
            onClicked: confirmation.confirm()
        }
    }
}
