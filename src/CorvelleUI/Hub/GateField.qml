import QtQuick
import CorvelleUI

// One of the gate's fields: 30 high, on a rounded rectangle (white, or white at 8 % by night)
// with a hairline border. It edits a copy of `text` and reports each edit; Return does nothing.
// `masked` hides what is typed.
Item {
    id: field
    property hubPalette palette: HubPalettes.day
    property string placeholder
    property string accessibleName
    property bool masked: false
    property string text
    signal edited(string value)

    height: 30

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius8
        antialiasing: true
        color: field.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: field.palette.cardHairline
    }
    KitTextInput {
        id: input
        // Tab reaches the field in reading order.
        activeFocusOnTab: true
        objectName: field.objectName + "-input"
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space12
        anchors.rightMargin: GhostTheme.space12
        verticalAlignment: TextInput.AlignVCenter
        text: field.text
        echoMode: field.masked ? TextInput.Password : TextInput.Normal
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | (field.masked ? Qt.ImhSensitiveData : 0)
        color: field.palette.textPrimary
        selectionColor: field.palette.royal
        font.pointSize: GhostTheme.type12_5
        clip: true
        onTextEdited: field.edited(text)
        Keys.onReturnPressed: function(event) { event.accepted = true }
        Keys.onEnterPressed: function(event) { event.accepted = true }
        Accessible.role: Accessible.EditableText
        Accessible.name: field.accessibleName
        Accessible.passwordEdit: field.masked
    }
    FocusRing {
        shown: input.activeFocus
        controlRadius: 8
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: field.placeholder
        textFormat: Text.PlainText
        color: field.palette.textTertiary
        font: input.font
        Accessible.ignored: true
    }
}
