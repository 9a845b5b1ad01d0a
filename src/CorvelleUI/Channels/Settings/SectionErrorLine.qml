import QtQuick
import CorvelleUI

// A section's failure under the control it belongs to: the message in amber, read out as
// `label`, ": " and the message.
KitText {
    property string label
    property string message
    visible: message.length > 0
    width: parent ? parent.width : implicitWidth
    text: message
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Qt.rgba(0.85, 0.55, 0.28, 1)
    font.pointSize: GhostTheme.type11
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + message
}
