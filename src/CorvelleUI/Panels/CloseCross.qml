import QtQuick
import CorvelleUI

// The balloon's close control: a 10 px bold cross in close ink, on a rectangular hit area a
// little larger than the glyph, without button chrome.
Item {
    id: cross
    property string accessibleName: "Dismiss"
    signal activated()
    implicitWidth: 18
    implicitHeight: 18

    SymbolGlyph {
        anchors.centerIn: parent
        symbol: "xmark"
        size: GhostTheme.type10
        weight: Font.Bold
        color: GhostTheme.shade(GhostTheme.ink, GhostTheme.closeInk)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: cross.activated()
    }
    Accessible.role: Accessible.Button
    Accessible.name: cross.accessibleName
    Accessible.onPressAction: cross.activated()
}
