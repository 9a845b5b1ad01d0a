import QtQuick
import CorvelleUI

// The companion's small portrait beside its replies, 27 × 27 in the brand's marble, hidden from
// accessibility (the message beside it carries the meaning). It moves only while `typing`
// without reduced motion (at most 30 frames a second, only on screen); otherwise it rests and
// paints no frames.
Item {
    id: avatar
    property bool typing: false
    property bool reduceMotion: false
    readonly property bool moving: typing && !reduceMotion
    readonly property alias portrait: portrait

    width: 27
    height: 27
    Accessible.ignored: true

    ZibPortraitView {
        id: portrait
        objectName: "avatar-portrait"
        anchors.fill: parent
        marble: true
        reduceMotionOverride: !avatar.moving
        characterState: avatar.typing ? { activity: "processing" } : undefined
        Accessible.ignored: true
    }
}
