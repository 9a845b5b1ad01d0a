import QtQuick
import CorvelleUI

// The hub's drifting backdrop: the palette's sky from top to bottom, its soft light blobs, and a
// vignette darkening the edges. Each blob is a radial gradient painted once and moved by
// declarative animations (no timer, no per-frame script): even blobs drift from lower left to
// upper right and back, odd ones the other way, 3 % of the width across and 60 % of that up,
// over 30 + 5 × index seconds each way, while their opacity swings between 0.98 and 1.02 of
// their own. With reduce motion in effect (the override when given, else the desktop's setting)
// the blobs rest at their centres at their own opacity, and so they do while the window is drawn
// by a software rasterizer, where each frame of the drift repaints the whole window on the
// processor (about a core for as long as the hub is open). A palette that screens its blobs (night)
// has them brighten the sky by what is left of its range, through a small shader over both
// layers; the day's lays them over it as they are.
Item {
    id: aurora
    property hubPalette palette: HubPalettes.day
    // null follows `systemReduceMotion`; true or false overrides it.
    property var reduceMotionOverride: null
    property bool systemReduceMotion: false
    readonly property bool reduceMotion: reduceMotionOverride === null || reduceMotionOverride === undefined
        ? systemReduceMotion : reduceMotionOverride === true
    // Whether the window is drawn in software (the hub window finds out when it is made).
    property bool drawnInSoftware: false
    readonly property bool resting: reduceMotion || drawnInSoftware
    // Becomes true once, when the backdrop first shows with motion allowed, and never goes back.
    property bool drifting: false
    clip: true

    function startDrifting() {
        if (!resting && visible)
            drifting = true
    }
    Component.onCompleted: startDrifting()
    onVisibleChanged: startDrifting()
    onRestingChanged: startDrifting()

    Rectangle {
        id: skyLayer
        objectName: "aurora-sky"
        anchors.fill: parent
        gradient: Gradient {
            id: sky
            stops: []
        }
        Component.onCompleted: aurora.paintSky()
    }
    Component {
        id: stopMaker
        GradientStop {}
    }
    function paintSky() {
        var stops = []
        for (var i = 0; i < palette.skyStops.length; ++i) {
            var s = palette.skyStops[i]
            stops.push(stopMaker.createObject(sky, { position: s.location, color: s.color }))
        }
        sky.stops = stops
    }
    onPaletteChanged: paintSky()

    Item {
        id: blobLayer
        anchors.fill: parent
        Repeater {
            model: aurora.palette.blobs.length
            Item {
                id: blob
                required property int index
                readonly property var spec: aurora.palette.blobs[index]
                readonly property real sign: index % 2 === 0 ? 1 : -1
                readonly property real amplitude: aurora.resting ? 0 : 0.03 * blobLayer.width
                readonly property int period: (30 + 5 * index) * 1000
                objectName: "aurora-blob-" + index
                width: blobLayer.width
                height: blobLayer.height
                x: aurora.resting ? 0 : -sign * amplitude
                y: aurora.resting ? 0 : 0.6 * sign * amplitude
                // The factor 0.98 of the blob's own opacity: the painted peak is 1.02 of it.
                opacity: aurora.resting ? 1 : 0.98 / 1.02

                SequentialAnimation on x {
                    running: aurora.drifting && !aurora.resting
                    loops: Animation.Infinite
                    NumberAnimation { from: -blob.sign * blob.amplitude; to: blob.sign * blob.amplitude; duration: blob.period; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: blob.sign * blob.amplitude; to: -blob.sign * blob.amplitude; duration: blob.period; easing.type: Easing.InOutQuad }
                }
                SequentialAnimation on y {
                    running: aurora.drifting && !aurora.resting
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.6 * blob.sign * blob.amplitude; to: -0.6 * blob.sign * blob.amplitude; duration: blob.period; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: -0.6 * blob.sign * blob.amplitude; to: 0.6 * blob.sign * blob.amplitude; duration: blob.period; easing.type: Easing.InOutQuad }
                }
                SequentialAnimation on opacity {
                    running: aurora.drifting && !aurora.resting
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.98 / 1.02; to: 1.0; duration: blob.period; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.0; to: 0.98 / 1.02; duration: blob.period; easing.type: Easing.InOutQuad }
                }

                // The gradient itself, painted when its size or colours change, never per frame;
                // larger than the layer by more than the drift, so its edge never shows.
                Canvas {
                    readonly property real margin: 0.05 * blobLayer.width + 4
                    x: -margin
                    y: -margin
                    width: parent.width + 2 * margin
                    height: parent.height + 2 * margin
                    readonly property var spec: blob.spec
                    readonly property bool still: aurora.resting
                    onSpecChanged: requestPaint()
                    onStillChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        if (!spec || width <= 0 || height <= 0)
                            return
                        var cx = margin + spec.center.x * (width - 2 * margin)
                        var cy = margin + spec.center.y * (height - 2 * margin)
                        var g = ctx.createRadialGradient(cx, cy, 0, cx, cy, spec.radius)
                        var c = spec.color
                        // 1.02 of the blob's own opacity at the drift's far end: the item's
                        // opacity scales it between 0.98 and 1.02 of that.
                        var peak = Math.min(1, spec.opacity * (aurora.resting ? 1 : 1.02))
                        g.addColorStop(0, Qt.rgba(c.r, c.g, c.b, c.a * peak))
                        g.addColorStop(1, Qt.rgba(c.r, c.g, c.b, 0))
                        ctx.fillStyle = g
                        ctx.fillRect(0, 0, width, height)
                    }
                }
            }
        }
    }

    // The two layers as textures for the screen blend, drawn only while the palette asks for it.
    ShaderEffectSource {
        id: skyTexture
        sourceItem: skyLayer
        hideSource: aurora.palette.screensBlobs
        live: aurora.palette.screensBlobs
        visible: false
    }
    ShaderEffectSource {
        id: blobTexture
        sourceItem: blobLayer
        hideSource: aurora.palette.screensBlobs
        live: aurora.palette.screensBlobs
        visible: false
    }
    ShaderEffect {
        objectName: "aurora-blend"
        anchors.fill: parent
        visible: aurora.palette.screensBlobs
        property variant sky: skyTexture
        property variant blobs: blobTexture
        property real screenBlend: 1
        fragmentShader: "qrc:/CorvelleUI/shaders/BlobBlend.frag.qsb"
    }

    // Clear at the centre (slightly above the middle), the full vignette colour from 620 out.
    Canvas {
        objectName: "aurora-vignette"
        anchors.fill: parent
        readonly property color tint: aurora.palette.vignette
        onTintChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var cx = 0.5 * width, cy = 0.45 * height
            var g = ctx.createRadialGradient(cx, cy, 240, cx, cy, 620)
            g.addColorStop(0, Qt.rgba(tint.r, tint.g, tint.b, 0))
            g.addColorStop(1, tint)
            ctx.fillStyle = g
            ctx.fillRect(0, 0, width, height)
        }
    }
}
