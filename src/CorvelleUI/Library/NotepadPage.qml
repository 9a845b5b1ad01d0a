import QtQuick
import QtQuick.Controls
import CorvelleUI

// The hub's notes: the header with "New note", the date filter bar, then a 250-wide column of
// the workspace (all notes or one folder, with its popover and the inline folder editor), the
// page's note rows and the pager, beside the editor card of the selected note. The body shows
// rendered as Markdown and turns into a plain editor on a click; every keystroke goes to the
// model, which keeps the text and writes it after a pause. A new note opens in the editor with
// the caret; Escape or a press outside the editor ends the edit and shows the note rendered at
// once. Everything shown comes from the notepad's model; which note is selected and the folder
// editor's state are the page state's.
Item {
    id: page
    // The notepad's model (NotepadViewModel).
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    readonly property alias list: list
    // The selected note's body takes the keyboard when the page opens (Space edits it).
    readonly property Item initialFocus: notepadState.selectedRow >= 0 ? editorCard.renderedBody : null

    objectName: "notepad-page"

    readonly property alias selectedRow: notepadState.selectedRow
    readonly property alias selectedNoteID: notepadState.selectedNoteID
    readonly property alias editingBody: notepadState.editingBody
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // A value of the selected note's row; reads again whenever the rows were read again.
    function noteValue(role) { return notepadState.revision >= 0 ? notepadState.noteValue(role) : "" }

    NotepadPageState {
        id: notepadState
        model: page.model
    }
    Component.onCompleted: notepadState.takeOverReveal()
    onVisibleChanged: if (visible) notepadState.takeOverReveal()
    Connections {
        target: page.model
        function onPageChanged() { list.positionViewAtBeginning() }
    }

    // A press anywhere the page's controls do not take ends the body's edit.
    MouseArea {
        objectName: "notepad-outside"
        anchors.fill: parent
        z: -1
        onPressed: function(mouse) {
            notepadState.endBodyEdit()
            mouse.accepted = false
        }
    }

    HubPageHeader {
        id: header
        objectName: "notepad-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        palette: page.palette
        title: "Your notepad."
        subtitle: "Your words land here when no field is focused — nothing is lost."
        trailingAccessory: Component { NotepadNewNoteButton { onClicked: notepadState.newNote() } }
    }

    KitText {
        id: createError
        objectName: "create-error"
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: header.bottom
        anchors.topMargin: visible ? GhostTheme.space8 : 0
        height: visible ? implicitHeight : 0
        visible: page.model.notices.createError.length > 0
        text: page.model.notices.createError
        textFormat: Text.PlainText
        color: page.amber
        font.pointSize: GhostTheme.type11_5
    }

    HubDateFilterBar {
        id: filterBar
        objectName: "filter-bar"
        visible: page.model.totalCount >= 1
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: createError.bottom
        anchors.topMargin: GhostTheme.space18
        height: visible ? implicitHeight : 0
        palette: page.palette
        filter: page.model.dateFilter
        countLabel: page.model.dateFilter.isFiltering ? notepadState.countLabel(page.model.filteredCount) : undefined
        now: function() { return page.model.currentDate() }
        onFilterWritten: next => page.model.dateFilter = next
    }

    // No notes and no folders.
    Item {
        objectName: "empty-notepad"
        visible: !notepadState.hasColumns
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: createError.bottom
        anchors.topMargin: GhostTheme.space18
        height: Math.max(260, emptyColumn.implicitHeight + 56)
        HubCardBackground {
            anchors.fill: parent
            palette: page.palette
            radius: GhostTheme.radius15
        }
        Column {
            id: emptyColumn
            anchors.centerIn: parent
            spacing: GhostTheme.space14
            ZibGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 58
            }
            KitText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No notes yet"
                textFormat: Text.PlainText
                color: page.palette.textPrimary
                font.pointSize: GhostTheme.type16
                font.weight: Font.DemiBold
            }
            KitText {
                objectName: "empty-notepad-hint"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Hold " + page.model.notices.talkKeyName + " and speak anywhere without a text field —\n"
                    + page.ghostName + " catches your words here. Or start typing one now."
                textFormat: Text.PlainText
                color: page.palette.textSecondary
                font.pointSize: GhostTheme.type12_5
            }
            NotepadNewNoteButton {
                anchors.horizontalCenter: parent.horizontalCenter
                onClicked: notepadState.newNote()
            }
        }
    }

    Item {
        id: columns
        objectName: "notepad-columns"
        visible: notepadState.hasColumns
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: filterBar.visible ? filterBar.bottom : createError.bottom
        anchors.topMargin: filterBar.visible ? GhostTheme.space12 : GhostTheme.space18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: GhostTheme.space24

        Item {
            id: leftColumn
            objectName: "notepad-left-column"
            width: 250
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            NotepadWorkspacePicker {
                id: workspacePicker
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 42
                palette: page.palette
                model: page.model
                pageState: notepadState
            }

            KitText {
                objectName: "empty-list"
                visible: list.count === 0
                anchors.top: workspacePicker.bottom
                anchors.topMargin: GhostTheme.space14
                text: notepadState.emptyListText
                textFormat: Text.PlainText
                color: page.palette.textTertiary
                font.pointSize: GhostTheme.type12
            }

            ListView {
                id: list
                objectName: "notepad-list"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: workspacePicker.bottom
                anchors.topMargin: GhostTheme.space10
                anchors.bottom: pager.visible ? pager.top : parent.bottom
                anchors.bottomMargin: pager.visible ? GhostTheme.space10 : 0
                clip: true
                spacing: GhostTheme.space6
                visible: count > 0
                model: page.model.notes
                boundsBehavior: Flickable.StopAtBounds
                header: Item { objectName: "notepad-list-top"; width: 1; height: 0 }
                delegate: NotepadNoteRow {
                    colors: page.palette
                    notepad: page.model
                    chosen: notepadState.selectedNoteID === rowId
                    onClicked: notepadState.chosenID = rowId
                }
            }

            HubPagerBar {
                id: pager
                objectName: "pager"
                visible: page.model.pageCount >= 2 && list.count > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                palette: page.palette
                page: page.model.page
                pageCount: page.model.pageCount
                onPageWritten: next => page.model.page = next
            }
        }

        Item {
            id: rightColumn
            anchors.left: leftColumn.right
            anchors.leftMargin: GhostTheme.space16
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            HubFilterEmptyState {
                objectName: "no-note"
                visible: notepadState.selectedRow < 0
                anchors.fill: parent
                palette: page.palette
                onClear: function() {
                    page.model.folders.selectedID = ""
                    page.model.dateFilter = HubBarRules.cleared()
                }
            }

            NotepadEditorCard {
                id: editorCard
                visible: notepadState.selectedRow >= 0
                anchors.fill: parent
                palette: page.palette
                model: page.model
                pageState: notepadState
            }
        }
    }
}
