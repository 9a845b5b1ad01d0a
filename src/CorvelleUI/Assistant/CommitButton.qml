import QtQuick
import CorvelleUI

// A card's commit button: `CommitLabel` as its face, pressed with the mouse or, once focused,
// with Space or Return; inert while disabled, and dimmed then unless it is done (the done
// label dims its capsule alone).
CommitLabel {
    id: button
    signal activated()

    objectName: "commit-button"
    activeFocusOnTab: true
    opacity: enabled || done ? 1 : 0.5
    Keys.onReturnPressed: button.activated()
    Keys.onEnterPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    MouseArea {
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: height / 2
        color: "transparent"
        border.width: 1.5
        border.color: ActionCardLook.commitTop
        visible: button.activeFocus
    }
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: if (button.enabled) button.activated()
}
