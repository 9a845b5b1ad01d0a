import QtQuick
import CorvelleUI

// One line of the companion's, typed a character at a time on the schedule of
// OnboardingEffects; the whole line at once when motion is reduced. Assistive technology reads
// the whole line from the start. `done` fires once the line is whole.
Text {
    id: line
    property string fullText: ""
    property bool reduced: false
    property int shown: 0
    readonly property int count: OnboardingEffects.characterCount(fullText)
    signal done()

    text: reduced ? fullText : OnboardingEffects.prefix(fullText, shown)
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: GhostTheme.ink
    Accessible.role: Accessible.StaticText
    Accessible.name: fullText

    Timer {
        id: step
        repeat: false
        onTriggered: {
            line.shown += 1
            line.next()
        }
    }

    function next() {
        if (shown < count) {
            step.interval = Math.round(OnboardingEffects.typewriterDelay(shown, count) * 1000)
            step.start()
        } else {
            done()
        }
    }

    Component.onCompleted: {
        shown = 0
        if (reduced)
            done()
        else
            next()
    }
}
