import QtQuick
import CorvelleUI

// A member's round avatar: the initials on a tinted circle with a thin inner ring, stronger for
// the signed-in user (`emphasised`). It draws only and is hidden from assistive technology; the
// row that holds it carries the name.
Item {
    id: badge
    property hubPalette palette: HubPalettes.day
    property string initials
    property bool emphasised: false
    property real diameter: 26

    width: diameter
    height: diameter
    Accessible.ignored: true

    Rectangle {
        objectName: "avatar-circle"
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: badge.emphasised ? badge.palette.royal
            : Qt.rgba(badge.palette.accent.r, badge.palette.accent.g, badge.palette.accent.b, 0.18)
        border.width: 1
        border.color: Qt.rgba(badge.palette.royal.r, badge.palette.royal.g, badge.palette.royal.b, badge.emphasised ? 0.5 : 0.25)
    }
    KitText {
        objectName: "avatar-initials"
        anchors.centerIn: parent
        text: badge.initials
        textFormat: Text.PlainText
        color: badge.emphasised ? "white" : badge.palette.accentBright
        font.pointSize: GhostTheme.points(Math.max(1, badge.diameter * 0.42))
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}
