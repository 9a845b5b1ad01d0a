import QtQuick
import CorvelleUI

// Where the keyboard is: a 2-wide ring in `HubPalettes.focusRing` just outside its control's
// edge, following the control's corner radius. A control lays one over itself and shows it
// while it holds the focus from the keyboard (a button's `visualFocus`, a field's
// `activeFocus`), so a click never leaves a ring behind on a button.
Rectangle {
    property bool shown: false
    // The control's own corner radius; the ring's follows it outside.
    property real controlRadius: 8

    objectName: "focus-ring"
    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius + 3
    color: "transparent"
    border.width: 2
    border.color: HubPalettes.focusRing
    antialiasing: true
    visible: shown
    z: 1000
    Accessible.ignored: true
}
