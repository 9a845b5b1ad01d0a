import QtQuick
import QtQuick.Controls
import CorvelleUI

// The hub's notes: the header with "New note", the date filter bar, then a 250-wide column of
// the workspace (all notes or one folder, with its popover and the inline folder editor), the
// page's note rows and the pager, beside the editor card of the selected note. The body shows
// rendered as Markdown and turns into a plain editor on a click; every keystroke goes to the
// model, which keeps the text and writes it after a pause. A new note opens in the editor with
// the caret; Escape or a press outside the editor ends the edit and shows the note rendered at
// once. Everything shown comes from the notepad's model.
Item {
    id: page
    // The notepad's model (NotepadViewModel).
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    readonly property alias list: list
    // The selected note's body takes the keyboard when the page opens (Space edits it).
    readonly property Item initialFocus: page.selectedRow >= 0 ? renderedButton : null

    objectName: "notepad-page"

    // The page's own state.
    property string selectedID: ""
    property bool confirmingDelete: false
    property bool editingBody: false
    // The note "New note" made, until the list selects it: it then opens in the editor.
    property string editWhenSelected: ""
    // "", "creating" or "renaming" (of `renamingID`).
    property string folderEdit: ""
    property string renamingID: ""
    property string folderDraft: ""
    property bool showWorkspaces: false
    property string hoveredWorkspace: ""
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)

    // The selected note: the chosen row, else the page's first, else none (-1).
    // Counts every change of the rows and folders, so that what reads them by row follows.
    property int notesRevision: 0
    property int foldersRevision: 0
    // After the signal: the list's own index of ids is up to date only once it has returned.
    function bumpNotesRevision() { ++page.notesRevision }
    function bumpFoldersRevision() { ++page.foldersRevision }
    Connections {
        target: page.model.notes
        function onDataChanged() { Qt.callLater(page.bumpNotesRevision) }
        function onRowsInserted() { Qt.callLater(page.bumpNotesRevision) }
        function onRowsRemoved() { Qt.callLater(page.bumpNotesRevision) }
        function onRowsMoved() { Qt.callLater(page.bumpNotesRevision) }
        function onModelReset() { Qt.callLater(page.bumpNotesRevision) }
    }
    Connections {
        target: page.model.noteFolders
        function onDataChanged() { Qt.callLater(page.bumpFoldersRevision) }
        function onRowsInserted() { Qt.callLater(page.bumpFoldersRevision) }
        function onRowsRemoved() { Qt.callLater(page.bumpFoldersRevision) }
        function onModelReset() { Qt.callLater(page.bumpFoldersRevision) }
    }
    readonly property int selectedRow: {
        const rows = page.notesRevision >= 0 ? page.model.notes : null
        if (rows.count === 0)
            return -1
        const row = page.selectedID.length > 0 ? rows.rowOf(page.selectedID) : -1
        return row >= 0 ? row : 0
    }
    readonly property string selectedNoteID: selectedRow >= 0 ? noteValue("rowId") : ""
    function noteValue(role) {
        if (page.notesRevision < 0)
            return ""
        return page.selectedRow >= 0 ? page.model.notes.valueAt(page.selectedRow, role) : ""
    }
    function countLabel(n) { return n + (n === 1 ? " note" : " notes") }
    // The selected folder's name, else "All notes"; follows the folder list and the selection.
    property string workspaceTitle: "All notes"
    function updateWorkspaceTitle() {
        const id = page.model.selectedNoteFolderID
        const row = id.length > 0 ? page.model.noteFolders.rowOf(id) : -1
        page.workspaceTitle = row >= 0 ? page.model.noteFolders.valueAt(row, "name") : "All notes"
    }
    onFoldersRevisionChanged: updateWorkspaceTitle()
    readonly property string workspaceCountLabel: countLabel(page.model.selectedNoteFolderID.length > 0
        ? page.model.filteredCount : page.model.totalCount)
    readonly property string emptyListText: page.model.selectedNoteFolderID.length > 0 ? "No notes in this folder."
        : !page.model.dateFilter.isFiltering ? "No notes yet." : "No notes in this window."
    readonly property bool hasColumns: page.model.totalCount >= 1 || page.model.noteFolders.count > 0

    onSelectedNoteIDChanged: {
        page.editingBody = false
        // Another note selected: what was typed into the last one is written now.
        page.model.flush()
        editIfJustMade()
    }
    function editIfJustMade() {
        if (page.editWhenSelected.length === 0 || page.selectedNoteID !== page.editWhenSelected)
            return
        page.editWhenSelected = ""
        page.editingBody = true
    }
    // Back to the rendered note, written now.
    function endBodyEdit() {
        if (!page.editingBody)
            return
        page.editingBody = false
        page.model.flush()
    }
    Component.onCompleted: {
        updateWorkspaceTitle()
        takeOverReveal()
    }
    onVisibleChanged: if (visible) takeOverReveal()
    Connections {
        target: page.model
        function onPendingRevealIDChanged() { if (page.model.pendingRevealID.length > 0) page.takeOverReveal() }
        function onPageChanged() { list.positionViewAtBeginning() }
        function onSelectedNoteFolderIDChanged() { page.updateWorkspaceTitle() }
    }
    function takeOverReveal() {
        const id = page.model.pendingRevealID
        page.model.pendingRevealID = ""
        if (id.length > 0)
            page.selectedID = id
    }
    function newNote() {
        const id = page.model.newNote()
        page.editWhenSelected = id
        page.selectedID = id
        editIfJustMade()
    }

    // A press anywhere the page's controls do not take ends the body's edit.
    MouseArea {
        objectName: "notepad-outside"
        anchors.fill: parent
        z: -1
        onPressed: function(mouse) {
            page.endBodyEdit()
            mouse.accepted = false
        }
    }
    function startCreatingFolder() {
        page.showWorkspaces = false
        page.folderDraft = ""
        page.folderEdit = "creating"
        folderField.forceActiveFocus()
    }
    function startRenamingFolder(id) {
        page.showWorkspaces = false
        const row = page.model.noteFolders.rowOf(id)
        page.folderDraft = row >= 0 ? page.model.noteFolders.valueAt(row, "name") : ""
        page.renamingID = id
        page.folderEdit = "renaming"
        folderField.forceActiveFocus()
    }
    // Once per edit: Return followed by the loss of focus commits a single time.
    function commitFolderEdit() {
        if (page.folderEdit.length === 0)
            return
        const editing = page.folderEdit
        page.folderEdit = ""
        if (editing === "renaming") {
            page.model.renameFolder(page.renamingID, page.folderDraft)
        } else {
            const id = page.model.createFolder(page.folderDraft)
            if (id.length > 0)
                page.model.selectedNoteFolderID = id
        }
    }

    component NewNoteButton: HubButton {
        id: newButton
        objectName: "new-note"
        accessibleName: "Create a new note"
        implicitWidth: newLabel.implicitWidth + 28
        implicitHeight: 32
        onClicked: page.newNote()
        background: Rectangle {
            radius: height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: HubPalettes.royalGradient[0] }
                GradientStop { position: 1; color: HubPalettes.royalGradient[1] }
            }
        }
        contentItem: Item {
            Row {
                id: newLabel
                anchors.centerIn: parent
                spacing: 6
                SymbolGlyph {
                    symbol: "square.and.pencil"
                    pixelSize: 11
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: "New note"
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12.5)
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    HubPageHeader {
        id: header
        objectName: "notepad-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 24
        palette: page.palette
        title: "Your notepad."
        subtitle: "Your words land here when no field is focused — nothing is lost."
        trailingAccessory: Component { NewNoteButton {} }
    }

    Text {
        id: createError
        objectName: "create-error"
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: header.bottom
        anchors.topMargin: visible ? 8 : 0
        height: visible ? implicitHeight : 0
        visible: page.model.createError.length > 0
        text: page.model.createError
        textFormat: Text.PlainText
        color: page.amber
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(11.5)
    }

    HubDateFilterBar {
        id: filterBar
        objectName: "filter-bar"
        visible: page.model.totalCount >= 1
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: createError.bottom
        anchors.topMargin: 18
        height: visible ? implicitHeight : 0
        palette: page.palette
        filter: page.model.dateFilter
        countLabel: page.model.dateFilter.isFiltering ? page.countLabel(page.model.filteredCount) : undefined
        now: function() { return page.model.currentDate() }
        onFilterWritten: next => page.model.dateFilter = next
    }

    // No notes and no folders.
    Item {
        objectName: "empty-notepad"
        visible: !page.hasColumns
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: createError.bottom
        anchors.topMargin: 18
        height: Math.max(260, emptyColumn.implicitHeight + 56)
        HubCardBackground {
            anchors.fill: parent
            palette: page.palette
            radius: 15
        }
        Column {
            id: emptyColumn
            anchors.centerIn: parent
            spacing: 14
            ZibGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 58
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No notes yet"
                textFormat: Text.PlainText
                color: page.palette.textPrimary
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(16)
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "empty-notepad-hint"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Hold " + page.model.talkKeyName + " and speak anywhere without a text field —\n"
                    + page.ghostName + " catches your words here. Or start typing one now."
                textFormat: Text.PlainText
                color: page.palette.textSecondary
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(12.5)
            }
            NewNoteButton {
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }

    Item {
        id: columns
        objectName: "notepad-columns"
        visible: page.hasColumns
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: filterBar.visible ? filterBar.bottom : createError.bottom
        anchors.topMargin: filterBar.visible ? 12 : 18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24

        Item {
            id: leftColumn
            objectName: "notepad-left-column"
            width: 250
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            HubButton {
                id: workspaceButton
                objectName: "workspace-button"
                visible: page.folderEdit.length === 0
                accessibleName: "Workspace: " + page.workspaceTitle
                anchors.left: parent.left
                anchors.right: parent.right
                height: 42
                onClicked: page.showWorkspaces = true
                background: Rectangle {
                    radius: 11
                    color: page.palette.cardFill
                    border.width: 1
                    border.color: page.palette.cardHairline
                }
                contentItem: Item {
                    Rectangle {
                        id: workspaceTile
                        anchors.left: parent.left
                        anchors.leftMargin: 9
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        radius: 7
                        color: GhostTheme.shade(page.palette.accent, page.palette.isDark ? 0.22 : 0.14)
                        SymbolGlyph {
                            anchors.centerIn: parent
                            symbol: "folder.fill"
                            pixelSize: 12
                            color: page.palette.accent
                        }
                    }
                    Column {
                        anchors.left: workspaceTile.right
                        anchors.leftMargin: 9
                        anchors.right: chevron.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            objectName: "workspace-title"
                            width: parent.width
                            elide: Text.ElideRight
                            text: page.workspaceTitle
                            textFormat: Text.PlainText
                            color: page.palette.textPrimary
                            font.family: GhostTheme.fontFamily
                            font.pointSize: GhostTheme.points(12.5)
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "workspace-count"
                            text: page.workspaceCountLabel
                            textFormat: Text.PlainText
                            color: page.palette.textTertiary
                            font.family: GhostTheme.fontFamily
                            font.pointSize: GhostTheme.points(10)
                        }
                    }
                    SymbolGlyph {
                        id: chevron
                        anchors.right: parent.right
                        anchors.rightMargin: 9
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.up.chevron.down"
                        pixelSize: 10
                        color: page.palette.textTertiary
                    }
                }
            }

            Rectangle {
                id: folderEditor
                objectName: "folder-editor"
                visible: page.folderEdit.length > 0
                anchors.left: parent.left
                anchors.right: parent.right
                height: 42
                radius: 11
                color: page.palette.cardFill
                border.width: 1
                border.color: GhostTheme.shade(page.palette.accent, 0.55)
                Rectangle {
                    id: editorTile
                    anchors.left: parent.left
                    anchors.leftMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    radius: 7
                    color: GhostTheme.shade(page.palette.accent, page.palette.isDark ? 0.22 : 0.14)
                    SymbolGlyph {
                        anchors.centerIn: parent
                        symbol: "folder.badge.plus"
                        pixelSize: 11
                        color: page.palette.accent
                    }
                }
                TextField {
                    id: folderField
                    objectName: "folder-field"
                    anchors.left: editorTile.right
                    anchors.leftMargin: 9
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    background: null
                    placeholderText: page.folderEdit === "renaming" ? "Rename folder" : "New folder name"
                    placeholderTextColor: page.palette.textTertiary
                    text: page.folderDraft
                    onTextEdited: page.folderDraft = text
                    color: page.palette.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12.5)
                    font.weight: Font.DemiBold
                    Accessible.name: placeholderText
                    onAccepted: page.commitFolderEdit()
                    onActiveFocusChanged: if (!activeFocus) page.commitFolderEdit()
                    Keys.onEscapePressed: page.folderEdit = ""
                    FocusRing {
                        shown: folderField.activeFocus
                        controlRadius: 7
                    }
                }
            }

            Popup {
                id: workspaces
                objectName: "workspace-popover"
                parent: workspaceButton
                y: workspaceButton.height + 6
                width: 232
                padding: 7
                visible: page.showWorkspaces
                onClosed: page.showWorkspaces = false
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle {
                    radius: 12
                    color: page.palette.cardFill
                    border.width: 1
                    border.color: page.palette.cardHairline
                }
                contentItem: Column {
                    spacing: 1
                    WorkspaceRow {
                        key: "all"
                        title: "All notes"
                        symbol: "tray.full"
                        chosen: page.model.selectedNoteFolderID.length === 0
                        onClicked: { page.showWorkspaces = false; page.model.selectedNoteFolderID = "" }
                    }
                    Rectangle {
                        visible: page.model.noteFolders.count > 0
                        width: parent.width
                        height: 11
                        color: "transparent"
                        Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: GhostTheme.shade(page.palette.hairline, 0.1) }
                    }
                    Repeater {
                        model: page.model.noteFolders
                        WorkspaceRow {
                            id: folderRow
                            required property string rowId
                            required property string name
                            key: rowId
                            title: name
                            symbol: "folder"
                            chosen: page.model.selectedNoteFolderID === rowId
                            onClicked: { page.showWorkspaces = false; page.model.selectedNoteFolderID = folderRow.rowId }
                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: folderMenu.popup()
                            }
                            Menu {
                                id: folderMenu
                                objectName: "folder-menu"
                                MenuItem { text: "Rename"; onTriggered: page.startRenamingFolder(folderRow.rowId) }
                                MenuItem {
                                    text: "Delete"
                                    onTriggered: { page.showWorkspaces = false; page.model.deleteFolder(folderRow.rowId) }
                                }
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 11
                        color: "transparent"
                        Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: GhostTheme.shade(page.palette.hairline, 0.1) }
                    }
                    WorkspaceRow {
                        key: "new"
                        title: "New folder…"
                        symbol: "folder.badge.plus"
                        chosen: false
                        onClicked: page.startCreatingFolder()
                    }
                }
            }

            Text {
                objectName: "empty-list"
                visible: list.count === 0
                anchors.top: workspaceButton.bottom
                anchors.topMargin: 14
                text: page.emptyListText
                textFormat: Text.PlainText
                color: page.palette.textTertiary
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(12)
            }

            ListView {
                id: list
                objectName: "notepad-list"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: workspaceButton.bottom
                anchors.topMargin: 10
                anchors.bottom: pager.visible ? pager.top : parent.bottom
                anchors.bottomMargin: pager.visible ? 10 : 0
                clip: true
                spacing: 6
                visible: count > 0
                model: page.model.notes
                boundsBehavior: Flickable.StopAtBounds
                header: Item { objectName: "notepad-list-top"; width: 1; height: 0 }
                delegate: HubButton {
                    id: noteRow
                    required property string rowId
                    required property string title
                    required property string timeLabel
                    required property string preview
                    required property string folderID
                    required property int index
                    objectName: "note-row-" + index
                    width: ListView.view.width
                    height: rowColumn.implicitHeight + 18
                    accessibleName: title
                    selected: page.selectedNoteID === rowId
                    onClicked: page.selectedID = rowId
                    background: Rectangle {
                        radius: 11
                        visible: noteRow.selected
                        color: page.palette.navPillFill
                        border.width: 1
                        border.color: page.palette.navPillEdge
                    }
                    contentItem: Item {
                        Column {
                            id: rowColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: noteRow.title
                                textFormat: Text.PlainText
                                color: page.palette.textPrimary
                                font.family: GhostTheme.fontFamily
                                font.pointSize: GhostTheme.points(13)
                                font.weight: Font.DemiBold
                            }
                            Text {
                                text: noteRow.timeLabel
                                textFormat: Text.PlainText
                                color: page.palette.textTertiary
                                font.family: GhostTheme.fontFamily
                                font.pointSize: GhostTheme.points(10.5)
                            }
                            Text {
                                objectName: "note-preview"
                                width: parent.width
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: noteRow.preview.length > 0 ? noteRow.preview : "—"
                                textFormat: Text.PlainText
                                color: page.palette.textSecondary
                                font.family: GhostTheme.fontFamily
                                font.pointSize: GhostTheme.points(11.5)
                            }
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: noteMenu.popup()
                    }
                    Menu {
                        id: noteMenu
                        objectName: "note-menu"
                        Menu {
                            title: "Move to folder"
                            MenuItem {
                                text: "Remove from folder"
                                visible: noteRow.folderID.length > 0
                                height: visible ? implicitHeight : 0
                                onTriggered: page.model.assignFolder(noteRow.rowId, "")
                            }
                            MenuItem {
                                text: "No folders yet"
                                enabled: false
                                visible: page.model.noteFolders.count === 0
                                height: visible ? implicitHeight : 0
                            }
                            Repeater {
                                model: page.model.noteFolders
                                MenuItem {
                                    required property string rowId
                                    required property string name
                                    text: name
                                    checkable: true
                                    checked: noteRow.folderID === rowId
                                    onTriggered: page.model.assignFolder(noteRow.rowId, rowId)
                                }
                            }
                        }
                        MenuItem {
                            text: "Delete note"
                            onTriggered: page.model.deleteNote(noteRow.rowId)
                        }
                    }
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
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            HubFilterEmptyState {
                objectName: "no-note"
                visible: page.selectedRow < 0
                anchors.fill: parent
                palette: page.palette
                onClear: function() {
                    page.model.selectedNoteFolderID = ""
                    page.model.dateFilter = HubBarRules.cleared()
                }
            }

            Item {
                id: editorCard
                objectName: "editor-card"
                visible: page.selectedRow >= 0
                anchors.fill: parent
                HubCardBackground {
                    anchors.fill: parent
                    palette: page.palette
                    radius: 20
                }

                TextField {
                    id: titleField
                    objectName: "note-title"
                    anchors.left: parent.left
                    anchors.right: timeLabel.left
                    anchors.rightMargin: 8
                    anchors.top: parent.top
                    anchors.leftMargin: 22
                    anchors.topMargin: 18
                    background: null
                    leftPadding: 0
                    placeholderText: "Untitled note"
                    placeholderTextColor: page.palette.textTertiary
                    color: page.palette.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(20)
                    font.weight: Font.DemiBold
                    Accessible.name: "Note title"
                    text: page.selectedRow >= 0 ? page.noteValue("rawTitle") : ""
                    onTextEdited: page.model.saveTitle(page.selectedNoteID, text)
                    FocusRing {
                        shown: titleField.visualFocus
                        controlRadius: 6
                    }
                }
                Text {
                    id: timeLabel
                    anchors.right: parent.right
                    anchors.rightMargin: 22
                    anchors.baseline: titleField.baseline
                    text: page.noteValue("timeLabel")
                    textFormat: Text.PlainText
                    color: page.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11.5)
                }

                Item {
                    id: hintRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 22
                    anchors.rightMargin: 22
                    anchors.top: titleField.bottom
                    anchors.topMargin: 12
                    height: 28
                    Text {
                        objectName: "editor-hint"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.editingBody ? "Editing — click away to render" : "Click the note to edit · Markdown"
                        textFormat: Text.PlainText
                        color: page.palette.textTertiary
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(10.5)
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        HubButton {
                            objectName: "copy-note"
                            accessibleName: "Copy note"
                            height: 28
                            width: copyRow.implicitWidth + 24
                            onClicked: page.model.copyNote(page.selectedNoteID)
                            background: Rectangle {
                                radius: 14
                                color: page.palette.shareFill
                                border.width: 1
                                border.color: page.palette.shareEdgeTop
                            }
                            contentItem: Item {
                                Row {
                                    id: copyRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    SymbolGlyph { symbol: "doc.on.doc"; pixelSize: 11; color: page.palette.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        text: "Copy"
                                        textFormat: Text.PlainText
                                        color: page.palette.textPrimary
                                        font.family: GhostTheme.fontFamily
                                        font.pointSize: GhostTheme.points(11)
                                        font.weight: Font.Bold
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                            }
                        }
                        HubButton {
                            objectName: "delete-note"
                            visible: !page.confirmingDelete
                            accessibleName: "Delete note"
                            width: 28
                            height: 28
                            onClicked: page.confirmingDelete = true
                            background: Rectangle { radius: 14; color: GhostTheme.shade(page.palette.hairline, 0.06) }
                            contentItem: SymbolGlyph {
                                symbol: "trash"
                                pixelSize: 12
                                color: page.palette.textSecondary
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        Row {
                            visible: page.confirmingDelete
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Delete?"
                                textFormat: Text.PlainText
                                color: page.palette.textSecondary
                                font.family: GhostTheme.fontFamily
                                font.pointSize: GhostTheme.points(11.5)
                            }
                            HubButton {
                                objectName: "confirm-delete"
                                accessibleName: "Confirm delete"
                                anchors.verticalCenter: parent.verticalCenter
                                width: confirmText.implicitWidth
                                height: 28
                                onClicked: { page.model.deleteNote(page.selectedNoteID); page.confirmingDelete = false }
                                contentItem: Text {
                                    id: confirmText
                                    text: "Delete"
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                    color: Qt.rgba(0.9, 0.36, 0.36, 1)
                                    font.family: GhostTheme.fontFamily
                                    font.pointSize: GhostTheme.points(11.5)
                                    font.weight: Font.DemiBold
                                }
                            }
                            HubButton {
                                objectName: "keep-note"
                                accessibleName: "Keep note"
                                anchors.verticalCenter: parent.verticalCenter
                                width: keepText.implicitWidth
                                height: 28
                                onClicked: page.confirmingDelete = false
                                contentItem: Text {
                                    id: keepText
                                    text: "Keep"
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                    color: page.palette.accentBright
                                    font.family: GhostTheme.fontFamily
                                    font.pointSize: GhostTheme.points(11.5)
                                    font.weight: Font.Medium
                                }
                            }
                        }
                    }
                }

                Text {
                    id: saveError
                    objectName: "save-error"
                    anchors.left: hintRow.left
                    anchors.right: hintRow.right
                    anchors.top: hintRow.bottom
                    anchors.topMargin: visible ? 6 : 0
                    height: visible ? implicitHeight : 0
                    visible: page.model.saveError.length > 0
                    wrapMode: Text.Wrap
                    text: page.model.saveError
                    textFormat: Text.PlainText
                    color: page.amber
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                }

                Item {
                    id: bodyArea
                    anchors.left: hintRow.left
                    anchors.right: hintRow.right
                    anchors.top: saveError.bottom
                    anchors.topMargin: 16
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 22

                    Flickable {
                        id: rendered
                        objectName: "rendered-body"
                        visible: !page.editingBody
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
                            readonly property string body: page.selectedRow >= 0 ? page.noteValue("body") : ""
                            readonly property bool bodyBlank: body.trim().length === 0
                            onClicked: page.editingBody = true
                            contentItem: Item {
                                Text {
                                    id: emptyText
                                    objectName: "empty-note"
                                    visible: renderedButton.bodyBlank
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: "Empty note — click to write, or hold " + page.model.talkKeyName + " and speak."
                                    textFormat: Text.PlainText
                                    color: page.palette.textTertiary
                                    font.family: GhostTheme.fontFamily
                                    font.pointSize: GhostTheme.points(13)
                                }
                                ZibboMarkdownView {
                                    id: markdown
                                    objectName: "note-markdown"
                                    visible: !renderedButton.bodyBlank && !page.editingBody
                                    width: parent.width
                                    palette: page.palette
                                    messageId: ""
                                    text: visible ? renderedButton.body : ""
                                    saveDraftHandler: (id, title, body) => false
                                }
                            }
                        }
                    }

                    ScrollView {
                        id: editing
                        visible: page.editingBody
                        anchors.fill: parent
                        TextArea {
                            id: bodyEditor
                            objectName: "body-editor"
                            background: null
                            padding: 0
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            color: page.palette.textBody
                            font.family: GhostTheme.fontFamily
                            font.pointSize: GhostTheme.points(14)
                            Accessible.name: "Note text"
                            onTextChanged: if (activeFocus && text !== page.noteValue("body")) page.model.saveBody(page.selectedNoteID, text)
                            onActiveFocusChanged: if (!activeFocus) page.endBodyEdit()
                            Keys.onEscapePressed: page.endBodyEdit()
                        }
                    }
                    Connections {
                        target: page
                        function onEditingBodyChanged() {
                            if (page.editingBody) {
                                bodyEditor.text = page.noteValue("body")
                                bodyEditor.forceActiveFocus()
                            }
                        }
                    }
                }
            }
        }
    }

    component WorkspaceRow: HubButton {
        id: workspaceRow
        property string key
        property string title
        property string symbol
        property bool chosen: false
        objectName: "workspace-" + key
        accessibleName: title
        selected: chosen
        width: 218
        height: 30
        onHoveredChanged: {
            if (hovered)
                page.hoveredWorkspace = key
            else if (page.hoveredWorkspace === key)
                page.hoveredWorkspace = ""
        }
        background: Rectangle {
            radius: 7
            color: page.hoveredWorkspace === workspaceRow.key ? GhostTheme.shade(page.palette.accent, 0.12) : "transparent"
        }
        contentItem: Item {
            SymbolGlyph {
                id: rowSymbol
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                symbol: workspaceRow.symbol
                pixelSize: 12
                color: workspaceRow.chosen ? page.palette.accent : page.palette.textSecondary
            }
            Text {
                anchors.left: rowSymbol.right
                anchors.leftMargin: 9
                anchors.right: check.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: workspaceRow.title
                textFormat: Text.PlainText
                color: page.palette.textPrimary
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(12.5)
                font.weight: workspaceRow.chosen ? Font.DemiBold : Font.Medium
            }
            SymbolGlyph {
                id: check
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: workspaceRow.chosen
                symbol: "checkmark"
                pixelSize: 10
                color: page.palette.accent
            }
        }
    }
}
