import QtQuick
import QtQuick.Controls
import CorvelleUI

// The gradient Equip pill of an owned coat.
AbstractButton {
    property string skinName
    width: equipText.implicitWidth + 26
    height: 24
    Accessible.role: Accessible.Button
    Accessible.name: "Equip " + skinName
    background: Rectangle {
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.357, 0.553, 0.937, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.173, 0.373, 0.816, 1) }
        }
    }
    contentItem: KitText {
        id: equipText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Equip"
        textFormat: Text.PlainText
        color: "white"
        font.pointSize: GhostTheme.type11
        font.bold: true
    }
}
