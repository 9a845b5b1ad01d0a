import QtQuick
import CorvelleUI

// A multi-line editor on the editor background, whose border turns to the accent while it has
// the keyboard focus. `edited(text)` follows each change the user makes; a text set from the
// model while the user types keeps the cursor where it can.
Rectangle {
    id: editor
    property hubPalette palette: HubPalettes.day
    property string text
    property string accessibleName
    property real minimumHeight: 150
    readonly property bool focused: area.activeFocus
    property alias area: area
    signal edited(string text)

    implicitHeight: Math.max(minimumHeight, area.implicitHeight)
    radius: GhostTheme.radius12
    antialiasing: true
    color: GhostTheme.shade(palette.textPrimary, palette.isDark ? 0.05 : 0.035)
    border.width: focused ? 1.5 : 1
    border.color: focused ? GhostTheme.shade(palette.accent, 0.7) : palette.cardHairline

    // Written from the model only when it differs, so typing never resets the cursor.
    onTextChanged: if (area.text !== text) {
        const at = area.cursorPosition
        area.text = text
        area.cursorPosition = Math.min(at, area.length)
    }
    Component.onCompleted: area.text = text

    KitTextArea {
        id: area
        anchors.fill: parent
        padding: GhostTheme.space10
        background: null
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        selectByMouse: true
        color: editor.palette.textPrimary
        font.pointSize: GhostTheme.type13
        onTextChanged: if (text !== editor.text) editor.edited(text)
        Accessible.name: editor.accessibleName
    }
    FocusRing {
        shown: area.activeFocus
        controlRadius: 9
    }
}
