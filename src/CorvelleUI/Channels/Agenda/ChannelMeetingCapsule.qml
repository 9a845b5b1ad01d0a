import QtQuick
import CorvelleUI

// A rounded label of the meeting editor's buttons: its title on a fill, with an optional edge.
Item {
    id: capsule
    property string title
    property color textColor
    property color fill
    property color edge: "transparent"
    property real sideMargin: 12
    property real capsuleHeight: 26
    property real points: 11.5
    implicitWidth: capsuleText.implicitWidth + 2 * sideMargin
    implicitHeight: capsuleHeight
    Accessible.ignored: true
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: capsule.fill
        border.width: capsule.edge.a > 0 ? 1 : 0
        border.color: capsule.edge
    }
    KitText {
        id: capsuleText
        anchors.centerIn: parent
        text: capsule.title
        textFormat: Text.PlainText
        color: capsule.textColor
        font.pointSize: GhostTheme.points(capsule.points)
        font.weight: Font.DemiBold
    }
}
