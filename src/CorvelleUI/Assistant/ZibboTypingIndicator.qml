import QtQuick
import CorvelleUI

// Three pulsing dots with the reply phase's status under them; still dots under reduced motion.
// Announced as one element: "Zibbo is typing", with the status after an em dash when there is one.
Column {
    id: indicator
    required property hubPalette palette
    required property string status
    required property bool reduceMotion
    property real time: ZibboPulse.now()

    spacing: GhostTheme.space5
    Accessible.role: Accessible.StaticText
    Accessible.name: status.length === 0 ? qsTr("Zibbo is typing") : qsTr("Zibbo is typing — ") + status

    // At most 30 frames a second, and none at all while motion is reduced.
    Timer {
        interval: 33
        repeat: true
        running: !indicator.reduceMotion && indicator.visible
        onTriggered: indicator.time = ZibboPulse.now()
    }

    Row {
        height: 10
        spacing: GhostTheme.space4
        Repeater {
            model: 3
            Rectangle {
                required property int index
                objectName: "typing-dot-" + index
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: GhostTheme.radius3
                color: indicator.palette.textSecondary
                opacity: ZibboPulse.dotOpacity(indicator.time, index, indicator.reduceMotion)
                scale: ZibboPulse.dotScale(indicator.time, index, indicator.reduceMotion)
                Accessible.ignored: true
            }
        }
    }
    Text {
        objectName: "typing-status"
        visible: indicator.status.length > 0
        text: indicator.status
        textFormat: Text.PlainText
        color: indicator.palette.textTertiary
        font.pointSize: GhostTheme.type11_5
        Accessible.ignored: true
    }
}
