import QtQuick
import CorvelleUI

// A button that is its text alone, without chrome or padding of its own (the cards' Share, Not
// now and Undo, the call prompt's link). Only the text's own box takes clicks.
KitText {
    id: button
    property string accessibleName: text
    signal activated()

    textFormat: Text.PlainText
    maximumLineCount: 1
    font.pointSize: GhostTheme.type12

    MouseArea {
        anchors.fill: parent
        onClicked: button.activated()
    }
    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    Accessible.onPressAction: button.activated()
}
