import QtQuick
import CorvelleUI

// The face of a call-to-action button: a capsule in the call-to-action gradient over a drop of
// the palette's accent, shaded, 3 px down. `dropShown` false leaves the drop out (a dimmed button).
Item {
    id: capsule
    property hubPalette palette: HubPalettes.day
    property bool dropShown: true

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: GhostTheme.space3
        anchors.bottomMargin: -3
        radius: height / 2
        visible: capsule.dropShown
        color: GhostTheme.shade(capsule.palette.accent, 0.18)
        antialiasing: true
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.357, 0.553, 0.937, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.173, 0.373, 0.816, 1) }
        }
    }
}
