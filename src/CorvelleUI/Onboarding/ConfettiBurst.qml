import QtQuick
import CorvelleUI

// The celebration: the one table of 18 shards flying out from the centre once, turning and
// fading; nothing at all when motion is reduced.
Item {
    id: burst
    property bool reduced: false
    property bool fired: false
    width: 0
    height: 0
    visible: !reduced

    Repeater {
        model: burst.reduced ? [] : OnboardingEffects.confettiShards()
        delegate: Rectangle {
            required property var modelData
            readonly property real r: modelData.angle * Math.PI / 180
            width: modelData.size
            height: modelData.size * 1.6
            radius: GhostTheme.radius1_5
            color: Qt.hsva(modelData.hue, 0.7, 0.95, 1)
            x: (burst.fired ? Math.cos(r) * modelData.dist : 0) - width / 2
            y: (burst.fired ? Math.sin(r) * modelData.dist - 10 : 0) - height / 2
            opacity: burst.fired ? 0 : 1
            rotation: burst.fired ? modelData.angle * 1.5 : 0
            Behavior on x { NumberAnimation { duration: 1100; easing.type: Easing.OutCubic } }
            Behavior on y { NumberAnimation { duration: 1100; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 1100; easing.type: Easing.OutCubic } }
            Behavior on rotation { NumberAnimation { duration: 1100; easing.type: Easing.OutCubic } }
        }
    }
    Component.onCompleted: if (!reduced) Qt.callLater(function() { burst.fired = true })
}
