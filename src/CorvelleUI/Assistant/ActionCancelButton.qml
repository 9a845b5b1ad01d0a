import QtQuick
import CorvelleUI

// The text button "Cancel" beside a card's commit button; Space or Return press it once focused.
KitText {
    id: button
    required property var palette
    signal cancel()

    objectName: "cancel-button"
    text: qsTr("Cancel")
    textFormat: Text.PlainText
    color: button.palette.textTertiary
    font.pointSize: GhostTheme.type11_5
    font.underline: button.activeFocus
    activeFocusOnTab: true
    Keys.onSpacePressed: button.cancel()
    Keys.onReturnPressed: button.cancel()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.cancel()
    }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Cancel")
    Accessible.onPressAction: button.cancel()
}
