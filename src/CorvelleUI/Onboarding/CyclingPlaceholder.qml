import QtQuick
import CorvelleUI

// Suggested names typed and deleted in the empty name field, one tick at a time; the first name
// standing still when motion is reduced.
Text {
    id: placeholder
    property var names: []
    property bool reduced: false
    property var stepState: ({})
    text: reduced ? (names.length > 0 ? names[0] : "") : (stepState.display || "")
    textFormat: Text.PlainText
    color: GhostTheme.ink
    opacity: 0.35
    font.pointSize: GhostTheme.type14

    Timer {
        interval: 110
        repeat: true
        running: !placeholder.reduced && placeholder.names.length > 0 && placeholder.visible
        onTriggered: placeholder.stepState = OnboardingEffects.placeholderStep(placeholder.stepState, placeholder.names)
    }
}
