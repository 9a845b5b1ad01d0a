import QtQuick
import CorvelleUI

// The channel page's single-line field: 12.5-point text, 12 points either side, 30 high, on a
// rounded white plate (white at 8 % by night) with a hairline inside its edge, and the focus ring
// while it holds the keyboard. Its accessible
// name is the placeholder. A width set by the caller is kept exactly; without one it fills the
// row it is anchored or laid out in.
KitBareTextField {
    id: field
    property hubPalette palette: HubPalettes.day
    property string placeholder

    implicitWidth: 200
    implicitHeight: 30
    leftPadding: GhostTheme.space12
    rightPadding: GhostTheme.space12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    placeholderTextColor: palette.textTertiary
    color: palette.textPrimary
    selectionColor: palette.royal
    selectedTextColor: "white"
    font.pointSize: GhostTheme.type12_5
    selectByMouse: true
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

    background: Rectangle {
        radius: GhostTheme.radius8
        antialiasing: true
        color: field.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: field.palette.cardHairline
        FocusRing {
            shown: field.activeFocus
            controlRadius: 8
        }
    }

    // The placeholder, drawn as plain text in the tertiary colour while the field is empty.
    Text {
        objectName: "field-placeholder"
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        visible: field.length === 0 && field.preeditText.length === 0
        text: field.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: field.placeholderTextColor
        font: field.font
        Accessible.ignored: true
    }
}
