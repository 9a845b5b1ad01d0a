import QtQuick
import CorvelleUI

// The companion's small portrait beside its replies, 27 × 27, hidden from accessibility (the
// message beside it carries the meaning). While `typing` without reduced motion it bobs with the
// typing face's vertical offset.
Item {
    id: avatar
    property bool typing: false
    property bool reduceMotion: false
    property real time: ZibboPulse.now()

    width: 27
    height: 27
    Accessible.ignored: true

    Timer {
        interval: 33
        repeat: true
        running: avatar.typing && !avatar.reduceMotion && avatar.visible
        onTriggered: avatar.time = ZibboPulse.now()
    }
    ZibGlyph {
        width: 27
        height: 27
        y: avatar.typing && !avatar.reduceMotion ? 0.9 * Math.sin(2 * Math.PI * avatar.time / 1.3) : 0
    }
}
