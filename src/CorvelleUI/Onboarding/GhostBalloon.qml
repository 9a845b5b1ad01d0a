import QtQuick
import CorvelleUI

// The companion's speech balloon: a light capsule with a thin border and a soft shadow around
// whatever lines it holds.
Item {
    id: balloon
    default property alias content: column.data
    implicitWidth: Math.min(420, column.implicitWidth + 40)
    implicitHeight: column.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: GhostTheme.shadowY
        radius: GhostTheme.radius18
        color: GhostTheme.shadow
    }
    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius18
        border.width: 1
        border.color: GhostTheme.hairline
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }
    Column {
        id: column
        x: 20
        y: 14
        width: balloon.width - 40
        spacing: GhostTheme.space6
    }
}
