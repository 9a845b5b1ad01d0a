import QtQuick
import QtQuick.Templates as T
import CorvelleUI

// The tour's primary button: a light capsule in the balloons' gradient with the ink's text and a
// soft shadow. The dimmed look still works.
T.AbstractButton {
    id: button
    property string title: ""
    property bool dimmed: false
    implicitWidth: Math.max(160, label.implicitWidth + 48)
    implicitHeight: 40
    padding: 0
    opacity: dimmed ? 0.55 : 1
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.clicked()

    FocusRing {
        shown: button.visualFocus
        controlRadius: button.height / 2
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: GhostTheme.shadowY
            radius: height / 2
            color: GhostTheme.shadow
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            border.width: 1
            border.color: GhostTheme.hairline
            opacity: button.pressed ? 0.85 : 1
            gradient: Gradient {
                GradientStop { position: 0; color: GhostTheme.surfaceTop }
                GradientStop { position: 1; color: GhostTheme.surfaceBottom }
            }
        }
    }
    contentItem: Text {
        id: label
        text: button.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: GhostTheme.ink
        font.pointSize: GhostTheme.type15
        font.weight: Font.DemiBold
    }
}
