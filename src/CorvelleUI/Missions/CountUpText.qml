import QtQuick
import CorvelleUI

// A whole number that counts up from 0 to `target` each time it comes on screen, unless
// `reduced`; the counting itself is CountUpCounter's. In the interface font; size, weight and
// colour are the placer's.
KitText {
    id: number
    property alias target: counter.target
    property alias reduced: counter.reduced
    readonly property bool counting: counter.running

    text: counter.text
    textFormat: Text.PlainText

    CountUpCounter {
        id: counter
    }
    onVisibleChanged: if (visible) counter.begin()
    Component.onCompleted: if (visible) counter.begin()
}
