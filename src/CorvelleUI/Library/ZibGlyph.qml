import QtQuick
import CorvelleUI

// The companion's mark in its plain look: a ghost with a rounded head, straight sides and a hem
// of four scallops, filled white to pale and outlined in grey-blue, with capsule eyes, glints
// and mouth. Fills whatever frame it is given; no size and no accessible name of its own. With
// `silhouette` set it draws only the ghost's outline shape filled in that colour (for shadows).
Item {
    id: glyph
    property color silhouette: "transparent"
    readonly property bool bodyOnly: silhouette.a > 0
    readonly property color outline: Qt.rgba(0.494, 0.518, 0.62, 0.35)
    readonly property color pale: GhostTheme.surfaceBottom
    readonly property real w: width
    readonly property real h: height

    Canvas {
        id: body
        anchors.fill: parent
        antialiasing: true
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width, h = height
            const p = (u, v) => [u * w, v * h]
            ctx.beginPath()
            ctx.moveTo(...p(0.09, 0.8075))
            ctx.lineTo(...p(0.09, 0.4672))
            ctx.quadraticCurveTo(...p(0.09, 0.09), ...p(0.4672, 0.09))
            ctx.lineTo(...p(0.5328, 0.09))
            ctx.quadraticCurveTo(...p(0.91, 0.09), ...p(0.91, 0.4672))
            ctx.lineTo(...p(0.91, 0.8075))
            const hem = [[0.8075, 0.91, 0.91, 0.91], [0.705, 0.8075, 0.705, 0.91], [0.6025, 0.91, 0.705, 0.91],
                         [0.5, 0.8075, 0.5, 0.91], [0.3975, 0.91, 0.5, 0.91], [0.295, 0.8075, 0.295, 0.91],
                         [0.1925, 0.91, 0.295, 0.91], [0.09, 0.8075, 0.09, 0.91]]
            for (const [x, y, cx, cy] of hem)
                ctx.quadraticCurveTo(...p(cx, cy), ...p(x, y))
            ctx.closePath()
            if (glyph.bodyOnly) {
                ctx.fillStyle = glyph.silhouette
                ctx.fill()
                return
            }
            const fill = ctx.createLinearGradient(0, 0, 0, h)
            fill.addColorStop(0, "white")
            fill.addColorStop(1, glyph.pale)
            ctx.fillStyle = fill
            ctx.fill()
            ctx.lineWidth = Math.max(0.5, 0.007 * w)
            ctx.lineCap = "butt"
            ctx.lineJoin = "miter"
            ctx.miterLimit = 10
            ctx.strokeStyle = glyph.outline
            ctx.stroke()
        }
    }
    Repeater {
        model: glyph.bodyOnly ? [] : [0.3475, 0.6525]
        Rectangle {
            required property real modelData
            width: 0.155 * glyph.w
            height: 0.24 * glyph.h
            x: modelData * glyph.w - width / 2
            y: 0.45 * glyph.h - height / 2
            radius: Math.min(width, height) / 2
            color: GhostTheme.ink
            antialiasing: true
        }
    }
    Repeater {
        model: glyph.bodyOnly ? [] : [0.329, 0.634]
        Rectangle {
            required property real modelData
            width: 0.045 * glyph.w
            height: width
            x: modelData * glyph.w - width / 2
            y: 0.4 * glyph.h - height / 2
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.95)
            antialiasing: true
        }
    }
    Rectangle {
        visible: !glyph.bodyOnly
        width: 0.2 * glyph.w
        height: Math.max(1, 0.0283 * glyph.w)
        x: 0.5 * glyph.w - width / 2
        y: 0.67 * glyph.h - height / 2
        radius: height / 2
        color: GhostTheme.ink
        antialiasing: true
    }
}
