import QtQuick
import CorvelleUI

// The little recording badge of the first-call step.
Item {
    implicitWidth: 240
    implicitHeight: 44
    Accessible.role: Accessible.StaticText
    Accessible.name: "A call, recording"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: GhostTheme.ink
    }
    Row {
        anchors.centerIn: parent
        spacing: GhostTheme.space10
        Rectangle { width: 10; height: 10; radius: GhostTheme.radius5; color: Qt.rgba(0.95, 0.3, 0.35, 1); anchors.verticalCenter: parent.verticalCenter }
        Text { text: "REC 00:00"; textFormat: Text.PlainText; color: "white"; font.pointSize: GhostTheme.type13; font.weight: Font.DemiBold }
        Text { text: "A call, recording"; textFormat: Text.PlainText; color: "white"; opacity: 0.7; font.pointSize: GhostTheme.type13 }
    }
}
