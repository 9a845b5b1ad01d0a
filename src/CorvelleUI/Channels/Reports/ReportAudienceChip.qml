import QtQuick
import CorvelleUI

// A report's or a report type's audience as a capsule: royal for the whole channel, amber for
// every narrower audience. It speaks for itself only where nothing around it says it.
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    property bool restricted: true
    property string audience: "Admins only"
    property bool speaks: false
    readonly property color tint: restricted ? amber : palette.royal

    implicitWidth: label.implicitWidth + 14
    implicitHeight: 20
    radius: height / 2
    color: GhostTheme.shade(chip.tint, 0.14)
    border.width: 1
    border.color: GhostTheme.shade(chip.tint, 0.35)
    Accessible.ignored: !speaks
    Accessible.role: Accessible.StaticText
    Accessible.name: audience

    ReportAudienceLabel {
        id: label
        anchors.centerIn: parent
        restricted: chip.restricted
        audience: chip.audience
        tint: chip.tint
    }
}
