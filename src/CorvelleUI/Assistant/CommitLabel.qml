import QtQuick
import CorvelleUI

// The face of a card's commit button: a white symbol and text on a capsule of the primary
// buttons' gradient, the capsule alone dimmed to 55% once `done`. The same in both palettes.
Item {
    id: label
    property var palette
    required property string text
    required property string system
    property bool done: false
    property bool reduceMotion: false

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12

    Rectangle {
        objectName: "commit-capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        opacity: label.done ? 0.55 : 1
        gradient: Gradient {
            GradientStop { position: 0; color: ActionCardLook.commitTop }
            GradientStop { position: 1; color: ActionCardLook.commitBottom }
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: GhostTheme.space5
        SymbolSwap {
            objectName: "commit-symbol"
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            symbol: label.system
            color: "white"
            reduceMotion: label.reduceMotion
        }
        KitText {
            objectName: "commit-text"
            anchors.verticalCenter: parent.verticalCenter
            text: label.text
            textFormat: Text.PlainText
            color: "white"
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            font.pointSize: GhostTheme.type11_5
            font.weight: Font.DemiBold
        }
    }
}
