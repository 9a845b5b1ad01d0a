import QtQuick
import CorvelleUI

// The one-line shell of the share and undo cards and the pin: a row of its items on the capsule
// surface, padded 12 left and right and 7 above and below, as wide as its row. The shell itself
// takes no clicks: only the buttons among its items do.
Item {
    id: shell
    property real spacing: 8
    property bool shadowed: false
    readonly property real plateRadius: height / 2
    default property alias items: row.data

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14

    BalloonSurface {
        anchors.fill: parent
        radius: shell.plateRadius
        shadowed: shell.shadowed
    }
    Row {
        id: row
        x: 12
        y: 7
        spacing: shell.spacing
    }
}
