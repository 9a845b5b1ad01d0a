import QtQuick
import CorvelleUI

// The tour's primary button: a light capsule in the balloons' gradient with the ink's text and a
// soft shadow. The dimmed look still works.
Item {
    id: button
    property string title: ""
    property bool dimmed: false
    signal clicked()
    implicitWidth: Math.max(160, label.implicitWidth + 48)
    implicitHeight: 40
    opacity: dimmed ? 0.55 : 1
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: GhostTheme.shadowY
        radius: height / 2
        color: GhostTheme.shadow
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        border.width: 1
        border.color: GhostTheme.hairline
        opacity: area.pressed ? 0.85 : 1
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: button.title
        textFormat: Text.PlainText
        color: GhostTheme.ink
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
