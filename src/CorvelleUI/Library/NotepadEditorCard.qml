import QtQuick
import QtQuick.Controls
import CorvelleUI

// The selected note's card: its title field and time, the hint row with "Copy" and the delete
// with its confirmation, the line of a failed save, and the body, rendered as Markdown until a
// click turns it into a plain editor whose every keystroke goes to the model.
Item {
    id: card
    required property hubPalette palette
    // The notepad's model (NotepadViewModel) and the page's state (NotepadPageState).
    required property QtObject model
    required property NotepadPageState pageState
    // The rendered body, which takes the keyboard when the page opens.
    readonly property alias renderedBody: renderedButton
    property bool confirmingDelete: false
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // Reads again whenever the rows were read again.
    function noteValue(role) { return card.pageState.revision >= 0 ? card.pageState.noteValue(role) : "" }

    objectName: "editor-card"
    HubCardBackground {
        anchors.fill: parent
        palette: card.palette
        radius: GhostTheme.radius20
    }

    KitTextField {
        id: titleField
        objectName: "note-title"
        anchors.left: parent.left
        anchors.right: timeLabel.left
        anchors.rightMargin: GhostTheme.space8
        anchors.top: parent.top
        anchors.leftMargin: GhostTheme.space22
        anchors.topMargin: GhostTheme.space18
        background: null
        leftPadding: 0
        placeholderText: "Untitled note"
        placeholderTextColor: card.palette.textTertiary
        color: card.palette.textPrimary
        font.pointSize: GhostTheme.type20
        font.weight: Font.DemiBold
        Accessible.name: "Note title"
        text: card.pageState.selectedRow >= 0 ? card.noteValue("rawTitle") : ""
        onTextEdited: card.model.saveTitle(card.pageState.selectedNoteID, text)
        FocusRing {
            shown: titleField.activeFocus
            controlRadius: GhostTheme.radius6
        }
    }
    KitText {
        id: timeLabel
        anchors.right: parent.right
        anchors.rightMargin: GhostTheme.space22
        anchors.baseline: titleField.baseline
        text: card.noteValue("timeLabel")
        textFormat: Text.PlainText
        color: card.palette.textTertiary
        font.pointSize: GhostTheme.type11_5
    }

    Item {
        id: hintRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: GhostTheme.space22
        anchors.rightMargin: GhostTheme.space22
        anchors.top: titleField.bottom
        anchors.topMargin: GhostTheme.space12
        height: 28
        KitText {
            objectName: "editor-hint"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: card.pageState.editingBody ? "Editing — click away to render" : "Click the note to edit · Markdown"
            textFormat: Text.PlainText
            color: card.palette.textTertiary
            font.pointSize: GhostTheme.type10_5
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space8
            HubButton {
                objectName: "copy-note"
                accessibleName: "Copy note"
                height: 28
                width: copyRow.implicitWidth + 24
                onClicked: card.model.copyNote(card.pageState.selectedNoteID)
                background: Rectangle {
                    radius: GhostTheme.radius14
                    color: card.palette.shareFill
                    border.width: 1
                    border.color: card.palette.shareEdgeTop
                }
                contentItem: Item {
                    Row {
                        id: copyRow
                        anchors.centerIn: parent
                        spacing: GhostTheme.space6
                        SymbolGlyph { symbol: "doc.on.doc"; size: GhostTheme.type11; color: card.palette.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                        KitText {
                            text: "Copy"
                            textFormat: Text.PlainText
                            color: card.palette.textPrimary
                            font.pointSize: GhostTheme.type11
                            font.weight: Font.Bold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
            HubButton {
                objectName: "delete-note"
                visible: !card.confirmingDelete
                accessibleName: "Delete note"
                width: 28
                height: 28
                onClicked: card.confirmingDelete = true
                background: Rectangle { radius: GhostTheme.radius14; color: GhostTheme.shade(card.palette.hairline, 0.06) }
                contentItem: SymbolGlyph {
                    symbol: "trash"
                    size: GhostTheme.type12
                    color: card.palette.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Row {
                visible: card.confirmingDelete
                spacing: GhostTheme.space8
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Delete?"
                    textFormat: Text.PlainText
                    color: card.palette.textSecondary
                    font.pointSize: GhostTheme.type11_5
                }
                HubButton {
                    objectName: "confirm-delete"
                    accessibleName: "Confirm delete"
                    anchors.verticalCenter: parent.verticalCenter
                    width: confirmText.implicitWidth
                    height: 28
                    onClicked: { card.model.deleteNote(card.pageState.selectedNoteID); card.confirmingDelete = false }
                    contentItem: KitText {
                        id: confirmText
                        text: "Delete"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: Qt.rgba(0.9, 0.36, 0.36, 1)
                        font.pointSize: GhostTheme.type11_5
                        font.weight: Font.DemiBold
                    }
                }
                HubButton {
                    objectName: "keep-note"
                    accessibleName: "Keep note"
                    anchors.verticalCenter: parent.verticalCenter
                    width: keepText.implicitWidth
                    height: 28
                    onClicked: card.confirmingDelete = false
                    contentItem: KitText {
                        id: keepText
                        text: "Keep"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: card.palette.accentBright
                        font.pointSize: GhostTheme.type11_5
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }

    KitText {
        id: saveError
        objectName: "save-error"
        anchors.left: hintRow.left
        anchors.right: hintRow.right
        anchors.top: hintRow.bottom
        anchors.topMargin: visible ? GhostTheme.space6 : 0
        height: visible ? implicitHeight : 0
        visible: card.model.notices.saveError.length > 0
        wrapMode: Text.Wrap
        text: card.model.notices.saveError
        textFormat: Text.PlainText
        color: card.amber
        font.pointSize: GhostTheme.type11
    }

    Item {
        id: bodyArea
        anchors.left: hintRow.left
        anchors.right: hintRow.right
        anchors.top: saveError.bottom
        anchors.topMargin: GhostTheme.space16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: GhostTheme.space22

        Flickable {
            id: rendered
            objectName: "rendered-body"
            visible: !card.pageState.editingBody
            anchors.fill: parent
            clip: true
            contentHeight: renderedButton.height
            boundsBehavior: Flickable.StopAtBounds
            HubButton {
                id: renderedButton
                objectName: "body-button"
                accessibleName: "Edit note"
                width: rendered.width
                height: Math.max(rendered.height, (bodyBlank ? emptyText.implicitHeight : markdown.implicitHeight))
                readonly property string body: card.pageState.selectedRow >= 0 ? card.noteValue("body") : ""
                readonly property bool bodyBlank: body.trim().length === 0
                onClicked: card.pageState.editingBody = true
                contentItem: Item {
                    KitText {
                        id: emptyText
                        objectName: "empty-note"
                        visible: renderedButton.bodyBlank
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "Empty note — click to write, or hold " + card.model.notices.talkKeyName + " and speak."
                        textFormat: Text.PlainText
                        color: card.palette.textTertiary
                        font.pointSize: GhostTheme.type13
                    }
                    ZibboMarkdownView {
                        id: markdown
                        objectName: "note-markdown"
                        visible: !renderedButton.bodyBlank && !card.pageState.editingBody
                        width: parent.width
                        palette: card.palette
                        messageId: ""
                        text: visible ? renderedButton.body : ""
                        saveDraftHandler: (id, title, body) => false
                    }
                }
            }
        }

        ScrollView {
            id: editing
            visible: card.pageState.editingBody
            anchors.fill: parent
            KitTextArea {
                id: bodyEditor
                objectName: "body-editor"
                background: null
                padding: 0
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: card.palette.textBody
                font.pointSize: GhostTheme.type14
                Accessible.name: "Note text"
                onTextChanged: if (activeFocus && text !== card.noteValue("body")) card.model.saveBody(card.pageState.selectedNoteID, text)
                onActiveFocusChanged: if (!activeFocus) card.pageState.endBodyEdit()
                Keys.onEscapePressed: card.pageState.endBodyEdit()
            }
        }
        Connections {
            target: card.pageState
            function onEditingBodyChanged() {
                if (card.pageState.editingBody) {
                    bodyEditor.text = card.noteValue("body")
                    bodyEditor.forceActiveFocus()
                }
            }
        }
    }
}
