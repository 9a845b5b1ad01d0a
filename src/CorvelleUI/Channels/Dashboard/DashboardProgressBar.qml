import QtQuick
import CorvelleUI

// The share of call tasks done: an 8-point track across the width with a royal fill from the
// leading edge, `fraction` clamped to 0 … 1. Hidden from assistive technology; the text beside
// it says the same.
Item {
    id: bar
    property hubPalette palette: HubPalettes.day
    property real fraction: 0
    readonly property real shown: DashboardCharts.clampedFraction(fraction)

    implicitHeight: 8
    Accessible.ignored: true

    Rectangle {
        objectName: "progress-track"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: bar.palette.isDark ? Qt.rgba(1, 1, 1, 0.08)
            : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.06)
    }
    Rectangle {
        objectName: "progress-fill"
        width: bar.width * bar.shown
        height: parent.height
        visible: width > 0
        radius: height / 2
        antialiasing: true
        color: bar.palette.royal
    }
}
