import QtQuick
import CorvelleUI

// A code block: the text exactly as written, in the monospace family at 12 px, selectable and
// read-only, wrapping long lines, on a rounded glass plate with a hairline edge.
Rectangle {
    id: code
    property hubPalette palette: HubPalettes.day
    property alias text: editor.text

    objectName: "reply-code"
    implicitHeight: editor.implicitHeight + 20
    radius: GhostTheme.radius10
    antialiasing: true
    color: GhostTheme.shade(palette.glassPlate, palette.glassPlateOpacity)
    border.width: 1
    border.color: GhostTheme.shade(palette.hairline, 0.14)

    TextEdit {
        id: editor
        objectName: "reply-code-text"
        x: 10
        y: 10
        width: code.width - 20
        readOnly: true
        selectByMouse: true
        persistentSelection: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        color: code.palette.textBody
        selectionColor: GhostTheme.shade(code.palette.accent, 0.35)
        font.family: "monospace"
        font.pointSize: GhostTheme.type12
        Accessible.role: Accessible.EditableText
        Accessible.name: text
    }
}
