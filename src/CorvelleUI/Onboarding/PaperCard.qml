import QtQuick
import CorvelleUI

// The demonstration's transcript card: the words heard so far as they arrive, "Listening" while
// none have, grown a little once the text is final.
Item {
    id: card
    property string text: ""
    property bool listening: false
    property bool finalized: false
    property bool reduced: false
    objectName: "onboarding-paper-card"
    implicitWidth: 380
    implicitHeight: Math.max(64, words.implicitHeight + 32)
    scale: grow.value
    OnboardingSpring {
        id: grow
        response: 0.28
        dampingFraction: 0.55
        reduced: card.reduced
        target: card.finalized && !card.reduced ? 1.03 : 1
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: words.text

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius12
        color: "white"
        border.width: 1
        border.color: GhostTheme.hairline
    }
    Text {
        id: words
        objectName: "onboarding-paper-text"
        x: 16
        y: 16
        width: parent.width - 32
        text: card.text.length > 0 ? card.text : (card.listening ? "Listening" : "")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: GhostTheme.ink
        opacity: card.text.length > 0 ? 1 : 0.5
        font.pointSize: GhostTheme.type15
    }
}
