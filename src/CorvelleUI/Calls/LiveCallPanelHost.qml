import QtQuick
import CorvelleUI

// The live-call panel's window content: the live-call view, given as a component and made with
// `inputs` (the call's transcript, insights, ask model, selection, notes and callbacks), over a
// background that moves the window, inside the resize container whose grip resizes it.
ResizeContainerView {
    id: host
    required property QtObject inputs
    property Component view
    onResizeEnded: inputs.resizeEnded()

    Item {
        // A press on the background moves the window, as the window manager's title bar would.
        MouseArea {
            anchors.fill: parent
            onPressed: host.Window.window.startSystemMove()
        }
        Loader {
            objectName: "live-call-view"
            anchors.fill: parent
            sourceComponent: host.view
            onLoaded: item.inputs = host.inputs
        }
    }
}
