import QtQuick
import CorvelleUI

// The naming field: a text input named "His name" with the cycling suggestions behind it while
// it is empty, and "That's my name", enabled while the text would be accepted. Return and the
// button hand over the raw text.
Column {
    id: field
    property bool reduced: false
    property var names: []
    // Whether the typed text would be accepted as a name.
    property var accepts: function(text) { return text.trim().length > 0 }
    signal commit(string text)
    spacing: GhostTheme.space12
    readonly property bool acceptable: field.accepts(input.text)

    Rectangle {
        width: 300
        height: 44
        radius: GhostTheme.radius12
        color: "white"
        border.width: 1
        border.color: input.activeFocus ? GhostTheme.accent : GhostTheme.hairline
        anchors.horizontalCenter: parent.horizontalCenter
        TextInput {
            id: input
            objectName: "onboarding-name-input"
            anchors.fill: parent
            anchors.leftMargin: GhostTheme.space14
            anchors.rightMargin: GhostTheme.space14
            verticalAlignment: TextInput.AlignVCenter
            color: GhostTheme.ink
            font.pointSize: GhostTheme.type14
            clip: true
            focus: true
            Accessible.role: Accessible.EditableText
            Accessible.name: "His name"
            onAccepted: field.commit(input.text)
        }
        CyclingPlaceholder {
            objectName: "onboarding-name-placeholder"
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space14
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            names: field.names
            reduced: field.reduced
        }
    }
    OnboardingButton {
        objectName: "onboarding-name-button"
        anchors.horizontalCenter: parent.horizontalCenter
        title: "That's my name"
        dimmed: !field.acceptable
        enabled: field.acceptable
        onClicked: field.commit(input.text)
    }
    function focusInput() { input.forceActiveFocus() }
}
