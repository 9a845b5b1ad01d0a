import QtQuick
import CorvelleUI

// The background of the chosen pill in a row of pills: while `active`, a capsule of the
// palette's navPillFill with a 1 px edge of navPillEdge inside it that fades towards the
// bottom; otherwise nothing at all.
Item {
    id: pill
    required property hubPalette palette
    property bool active: false

    Rectangle {
        objectName: "nav-pill-fill"
        anchors.fill: parent
        visible: pill.active
        radius: height / 2
        color: pill.palette.navPillFill
        antialiasing: true
        // Qt Quick strokes no gradients: the edge is whole along the upper half and at half
        // strength below, so it fades in two steps.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: pill.palette.navPillEdge
            opacity: 0.5
            antialiasing: true
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height / 2
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height * 2
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: pill.palette.navPillEdge
                opacity: 0.5
                antialiasing: true
            }
        }
    }
}
