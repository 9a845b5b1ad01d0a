import QtQuick
import QtQuick.Controls
import CorvelleUI

// A captioned multi-line editor of `text`, which the card owns; between 54 and 120 high, it
// scrolls what does not fit.
Column {
    id: editor
    required property var palette
    required property string label
    property string text
    readonly property alias area: area
    signal edited(string text)

    spacing: GhostTheme.space3
    ActionCaption {
        palette: editor.palette
        label: editor.label
    }
    Rectangle {
        objectName: "editor-box"
        width: editor.width
        height: Math.min(120, Math.max(54, area.implicitHeight + 8))
        radius: GhostTheme.radius8
        antialiasing: true
        color: editor.palette.navPillFill
        ScrollView {
            anchors.fill: parent
            anchors.leftMargin: GhostTheme.space6
            anchors.rightMargin: GhostTheme.space6
            anchors.topMargin: GhostTheme.space4
            anchors.bottomMargin: GhostTheme.space4
            KitTextArea {
                id: area
                objectName: "editor-area"
                text: editor.text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: editor.palette.textPrimary
                selectionColor: editor.palette.accent
                font.pointSize: GhostTheme.type13
                padding: 0
                background: null
                selectByMouse: true
                onTextChanged: if (area.text !== editor.text) editor.edited(area.text)
                Accessible.name: editor.label
            }
        }
    }
}
