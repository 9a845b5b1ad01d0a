import QtQuick
import CorvelleUI

// One of the dictionary's add-row fields: a plain single-line field, 30 high, on a rounded
// rectangle (radius 8) filled white by day and white at 0.08 by night, with a 1 px border of
// cardHairline inside its edge; its placeholder shows while it is empty and names it for
// assistive technology. Return does nothing here: only the submit button saves.
Item {
    id: field
    property hubPalette palette: HubPalettes.day
    property string placeholder
    property string text
    // The user's edit; the owner writes it into its model.
    signal textEdited(string value)
    readonly property alias editor: input

    implicitHeight: 30
    implicitWidth: 160

    Rectangle {
        objectName: "field-surface"
        anchors.fill: parent
        radius: GhostTheme.radius8
        antialiasing: true
        color: field.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: field.palette.cardHairline
    }
    // A press on the field's padding puts the caret in it too.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: input.forceActiveFocus()
    }
    KitTextInput {
        id: input
        // Tab reaches the field in reading order.
        activeFocusOnTab: true
        objectName: "field-input"
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space12
        anchors.rightMargin: GhostTheme.space12
        verticalAlignment: TextInput.AlignVCenter
        text: field.text
        color: field.palette.textPrimary
        selectionColor: field.palette.royal
        selectedTextColor: "white"
        selectByMouse: true
        clip: true
        font.pointSize: GhostTheme.type13
        onTextEdited: field.textEdited(text)
        Keys.onReturnPressed: function(event) { event.accepted = true }
        Keys.onEnterPressed: function(event) { event.accepted = true }
        Accessible.role: Accessible.EditableText
        Accessible.name: field.placeholder
    }
    FocusRing {
        shown: input.activeFocus
        controlRadius: 8
    }
    Text {
        objectName: "field-placeholder"
        visible: input.text.length === 0
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        text: field.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: field.palette.textTertiary
        font: input.font
        Accessible.ignored: true
    }
}
