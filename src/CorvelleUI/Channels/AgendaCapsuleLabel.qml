import QtQuick
import CorvelleUI

// The label of a primary capsule button of the agenda: the title in 12-point semibold, 14 points
// either side, 30 high; enabled, white on royal; not enabled, the tertiary text on a faint fill
// (white at 8 % by night, ink at 6 % by day). It follows its own `enabled`, which a disabled
// button it sits in clears too.
Item {
    id: label
    property hubPalette palette: HubPalettes.day
    property string title

    implicitWidth: caption.implicitWidth + 28
    implicitHeight: 30
    Accessible.ignored: true

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: label.enabled ? label.palette.royal
            : label.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.06)
    }
    KitText {
        id: caption
        anchors.centerIn: parent
        text: label.title
        textFormat: Text.PlainText
        color: label.enabled ? "white" : label.palette.textTertiary
        font.pointSize: GhostTheme.type12
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}
