import QtQuick
import CorvelleUI

// A plain button of the live-call panel: whatever it holds, pressed with the pointer or by
// assistive technology, named by `label`.
Item {
    id: button
    property string label
    signal activated()
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
    TapHandler {
        enabled: button.enabled
        onTapped: button.activated()
    }
    HoverHandler { cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (button.enabled) button.activated()
}
