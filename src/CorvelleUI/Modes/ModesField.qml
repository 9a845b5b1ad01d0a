import QtQuick
import CorvelleUI

// A plain single-line field on the pane's field background, its placeholder in the tertiary
// colour while it is empty. `edited(text)` follows each keystroke; Return does nothing more than
// the field's own behaviour. What is typed shows exactly as typed.
Rectangle {
    id: field
    property hubPalette palette: HubPalettes.day
    property string text
    property string placeholder
    property real fontSize: 13
    property real sidePadding: 12
    property alias accessibleName: input.accessibleName
    property alias input: input
    signal edited(string text)

    implicitHeight: 34
    radius: GhostTheme.radius9
    antialiasing: true
    color: GhostTheme.shade(palette.textPrimary, palette.isDark ? 0.06 : 0.04)
    border.width: 1
    border.color: palette.cardHairline

    KitTextInput {
        id: input
        // Tab reaches the field in reading order.
        activeFocusOnTab: true
        property string accessibleName: field.placeholder
        anchors.fill: parent
        leftPadding: field.sidePadding
        rightPadding: field.sidePadding
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        text: field.text
        color: field.palette.textPrimary
        selectionColor: GhostTheme.shade(field.palette.accent, 0.35)
        selectByMouse: true
        font.pointSize: GhostTheme.points(field.fontSize)
        onTextEdited: field.edited(text)
        Accessible.role: Accessible.EditableText
        Accessible.name: accessibleName
        Accessible.editable: true
    }
    FocusRing {
        shown: input.activeFocus
        controlRadius: field.radius
    }
    Text {
        anchors.fill: parent
        leftPadding: field.sidePadding
        rightPadding: field.sidePadding
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: field.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: field.palette.textTertiary
        font: input.font
        Accessible.ignored: true
    }
}
