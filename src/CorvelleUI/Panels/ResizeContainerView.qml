import QtQuick
import CorvelleUI

// A resizable panel's content with the grip in its bottom-right corner, always above the
// content: dragging the grip resizes the window around its fixed top-left corner. `content` is
// the one item it shows; setting another replaces it.
Item {
    id: container
    default property Item content
    signal resizeEnded()
    property Item shown: null

    // The content before goes: the container holds the content and, above it, the grip.
    onContentChanged: {
        if (shown && shown !== content)
            shown.parent = null
        shown = content
        if (content) {
            content.parent = container
            content.anchors.fill = container
            content.z = 0
        }
    }

    ResizeGripItem {
        id: grip
        objectName: "resize-grip"
        z: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        onResizeEnded: container.resizeEnded()

        // Two short parallel hatches in the corner.
        Canvas {
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Qt.rgba(0.16, 0.17, 0.25, 0.3)
                ctx.lineWidth = 1.3
                var inset = 3.5
                var right = width - inset
                var bottom = height - inset
                ctx.beginPath()
                for (var d of [4, 8]) {
                    ctx.moveTo(right - d, bottom)
                    ctx.lineTo(right, bottom - d)
                }
                ctx.stroke()
            }
        }
    }
}
