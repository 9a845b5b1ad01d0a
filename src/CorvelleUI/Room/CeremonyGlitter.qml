import QtQuick
import CorvelleUI

// Eight glints rising, growing and fading around the centre, each on its own delay, for as
// long as the view is shown; nothing at all under reduced motion. Takes no input.
Item {
    id: glitter
    required property hubPalette palette
    property bool reduced: false
    enabled: false
    width: 0
    height: 0

    Repeater {
        model: glitter.reduced ? [] : CeremonyGlints.placements
        GlintStar {
            id: star
            required property var modelData
            required property int index
            objectName: "glint-" + index
            width: modelData.fontSize
            height: modelData.fontSize
            x: modelData.x - width / 2
            property real rise: 6
            y: modelData.y + rise - height / 2
            color: Qt.rgba(glitter.palette.accentBright.r, glitter.palette.accentBright.g,
                           glitter.palette.accentBright.b, 0.85)
            opacity: 0.9
            scale: 0.6
            SequentialAnimation {
                running: true
                loops: Animation.Infinite
                ScriptAction { script: { star.rise = 6; star.opacity = 0.9; star.scale = 0.6 } }
                PauseAnimation { duration: star.modelData.delay * 1000 }
                ParallelAnimation {
                    NumberAnimation { target: star; property: "rise"; to: -14; duration: 1600; easing.type: Easing.OutQuad }
                    NumberAnimation { target: star; property: "opacity"; to: 0; duration: 1600; easing.type: Easing.OutQuad }
                    NumberAnimation { target: star; property: "scale"; to: 1.15; duration: 1600; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
