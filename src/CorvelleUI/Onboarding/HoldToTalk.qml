import QtQuick
import CorvelleUI

// The demonstration's push-to-talk button: down starts it, up ends it. A press that is taken
// away (the pointer grab lost, the window left) ends it too, so the microphone never stays on.
Item {
    id: hold
    property bool listening: false
    property bool reduced: false
    signal down()
    signal up()
    objectName: "onboarding-hold-to-talk"
    implicitWidth: 220
    implicitHeight: 52
    scale: grow.value
    OnboardingSpring {
        id: grow
        response: 0.3
        dampingFraction: 0.6
        reduced: hold.reduced
        target: hold.listening && !hold.reduced ? 1.05 : 1
    }
    Accessible.role: Accessible.Button
    Accessible.name: hold.listening ? "Listening" : "Hold to talk"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: hold.listening ? Qt.rgba(0.85, 0.3, 0.35, 1) : GhostTheme.ink
    }
    Row {
        anchors.centerIn: parent
        spacing: GhostTheme.space8
        SymbolGlyph {
            objectName: "onboarding-hold-to-talk-symbol"
            anchors.verticalCenter: parent.verticalCenter
            symbol: hold.listening ? "waveform" : "mic.fill"
            size: GhostTheme.type15
            weight: Font.DemiBold
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: hold.listening ? "Listening\u2026" : "Hold to talk"
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: GhostTheme.type15
            font.weight: Font.DemiBold
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        property bool held: false
        onPressed: {
            held = true
            hold.down()
        }
        onReleased: {
            if (held) {
                held = false
                hold.up()
            }
        }
        onCanceled: {
            if (held) {
                held = false
                hold.up()
            }
        }
    }
}
