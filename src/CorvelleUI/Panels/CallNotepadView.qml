import QtQuick
import CorvelleUI

// The call notes: the note layout with the standard tokens, titled "Call notes", with no mark
// and no footer, 14 px inside a 300 × 200 card of the companion's surface.
Item {
    id: root
    required property QtObject actions
    required property NotepadNoteModel model
    property bool shadowed: false
    readonly property real plateRadius: GhostTheme.cornerRadius

    implicitWidth: 300
    implicitHeight: 200

    BalloonSurface {
        anchors.fill: parent
        radius: root.plateRadius
        shadowed: root.shadowed
    }
    NotepadContentView {
        objectName: "call-notes-content"
        anchors.fill: parent
        anchors.margins: GhostTheme.space14
        tokens: NotepadTokens.standard
        title: "Call notes"
        note: root.model
        closeAccessibilityLabel: "Close call notes"
        onCloseRequested: root.actions.trigger("onClose")
        onEditorPressed: root.actions.takeFocus()
    }
}
