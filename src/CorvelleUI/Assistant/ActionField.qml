import QtQuick
import CorvelleUI

// A captioned one-line field editing `text`, which the card owns: every edit is written back at
// once through `edited`. `amberOn` turns its always-present 1 px inside border amber, so the
// mark never moves anything.
Column {
    id: field
    required property var palette
    required property string label
    property string text
    property bool amberOn: false
    property string hint
    readonly property alias input: input
    signal edited(string text)

    spacing: GhostTheme.space3
    ActionCaption {
        objectName: "field-caption"
        palette: field.palette
        label: field.label
    }
    Rectangle {
        objectName: "field-box"
        width: field.width
        height: input.implicitHeight + 12
        radius: GhostTheme.radius8
        antialiasing: true
        color: field.palette.navPillFill
        border.width: 1
        border.color: field.amberOn ? ActionCardLook.actionAmber : "transparent"
        KitTextInput {
            id: input
            objectName: "field-input"
            x: 8
            y: 6
            width: parent.width - 16
            text: field.text
            color: field.palette.textPrimary
            selectionColor: field.palette.accent
            font.pointSize: GhostTheme.type13
            clip: true
            selectByMouse: true
            onTextEdited: field.edited(input.text)
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
        }
        Text {
            objectName: "field-hint"
            x: 8
            y: 6
            visible: input.text.length === 0 && field.hint.length > 0
            text: field.hint
            textFormat: Text.PlainText
            color: field.palette.textTertiary
            font: input.font
            Accessible.ignored: true
        }
    }
}
