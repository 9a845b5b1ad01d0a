import QtQuick
import CorvelleUI

// The companion's round avatar in the channel chat: its silhouette in royal, 0.62 of the
// diameter, centred on a royal-tinted disc with a thin royal ring. Hidden from accessibility:
// the row beside it says who speaks.
Item {
    id: avatar
    property hubPalette palette: HubPalettes.day
    property real diameter: 26

    width: diameter
    height: diameter
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: GhostTheme.shade(avatar.palette.royal, 0.16)
        border.width: 1
        border.color: GhostTheme.shade(avatar.palette.royal, 0.5)
        antialiasing: true
    }
    ZibGlyphBody {
        objectName: "zibbo-avatar-glyph"
        anchors.centerIn: parent
        width: avatar.diameter * 0.62
        height: avatar.diameter * 0.62
        fill: avatar.palette.royal
    }
}
