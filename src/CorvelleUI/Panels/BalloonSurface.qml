import QtQuick
import CorvelleUI

// The surface every balloon and card sits on: the plate (or, with `radius` at half the height,
// the capsule) filled top to bottom with the theme's gradient, a 1 px hairline inside its edge,
// and the soft shadow below it where the window has per-pixel alpha (`shadowed`); without it,
// an opaque backing under the plate. Corners are circular.
Item {
    id: surface
    property real radius: GhostTheme.cornerRadius
    property bool shadowed: false

    // The shadow's blur as stacked rings of low alpha, offset downwards: cheap, and the same for
    // any radius.
    Repeater {
        model: surface.shadowed ? GhostTheme.shadowRadius : 0
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: GhostTheme.shadowY - spread
            width: surface.width + 2 * spread
            height: surface.height + 2 * spread
            radius: surface.radius + spread
            color: "black"
            opacity: GhostTheme.shadow.a / GhostTheme.shadowRadius * 1.1
            antialiasing: true
        }
    }

    // Without per-pixel alpha (no compositor) the window's shape cuts the outline, and a pixel
    // the plate leaves partly transparent (its smoothed edge, its hairline) would show dark: the
    // plate sits on an opaque backing of its own fill there, square, whose corners the shape
    // takes off.
    Rectangle {
        objectName: "plate-backing"
        anchors.fill: parent
        visible: !surface.shadowed
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }

    Rectangle {
        objectName: "plate"
        anchors.fill: parent
        radius: surface.radius
        antialiasing: true
        border.width: 1
        border.color: GhostTheme.hairline
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }
}
