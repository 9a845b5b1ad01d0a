import QtQuick
import CorvelleUI

// The mission's ring in 42 × 42: a faint track, the progress arc from twelve o'clock clockwise
// (round caps) and the clamped progress text in the middle.
Item {
    id: ring
    required property hubPalette palette
    property real fraction: 0
    property string text
    width: 42
    height: 42
    onFractionChanged: canvas.requestPaint()
    onPaletteChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2, r = width / 2 - 1.75
            ctx.lineWidth = 3.5
            ctx.lineCap = "butt"
            ctx.strokeStyle = Qt.rgba(ring.palette.hairline.r, ring.palette.hairline.g, ring.palette.hairline.b, 0.12)
            ctx.beginPath()
            ctx.arc(c, c, r, 0, 2 * Math.PI)
            ctx.stroke()
            if (ring.fraction <= 0)
                return
            ctx.lineCap = "round"
            ctx.strokeStyle = ring.palette.royal
            ctx.beginPath()
            ctx.arc(c, c, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.fraction)
            ctx.stroke()
        }
    }
    KitText {
        objectName: "ring-text"
        anchors.centerIn: parent
        text: ring.text
        textFormat: Text.PlainText
        color: ring.palette.textSecondary
        font.pointSize: GhostTheme.type9_5
        font.weight: Font.DemiBold
    }
}
