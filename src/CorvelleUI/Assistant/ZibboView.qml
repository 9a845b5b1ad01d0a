import QtQuick
import QtQuick.Layouts
import CorvelleUI

// The hub's assistant page: the header, the date filter bar once a conversation exists, then
// two columns: "New chat", the workspace switcher (or the folder name field) and the
// conversations on the left, 200 wide; the chat pane on its card on the right. The page keeps
// only what is being edited and whether the workspaces are open; every change goes to the
// hub's view model, which the shell reads again each time the page comes on screen.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    property string ghostName
    property bool reduceMotion: false
    // Replaces the desktop's reduce-motion setting inside the chat pane when true or false.
    property var reduceMotionOverride: reduceMotion
    readonly property ZibboViewModel viewModel: model

    // The conversation whose row is open for a new title, and the folder being named ("creating"
    // or "renaming", with the folder's id).
    property string editingConversationID: ""
    property string renameDraft: ""
    property string folderEdit: ""
    property string folderEditID: ""
    property string folderDraft: ""
    readonly property alias showWorkspaces: popover.opened
    readonly property alias hoveredWorkspace: popover.hoveredWorkspace
    readonly property alias chatPane: pane
    // A question typed and not sent lives only in the composer: the hub keeps the page for it.
    readonly property bool holdsTypedText: pane.composer.draft.length > 0
    readonly property alias conversationList: list
    readonly property alias conversationMenu: conversationMenu
    // The composer takes the keyboard when the page comes on screen (HubShellView.focusPage).
    readonly property Item initialFocus: pane.composer.editor

    readonly property string countLabelText: viewModel && viewModel.list.dateFilter.isFiltering
        ? viewModel.list.chatCountText(viewModel.list.filteredCount) : ""
    readonly property string emptyText: !viewModel ? ""
        : viewModel.list.selectedFolderID.length > 0 ? "No chats in this folder."
        : viewModel.list.totalCount < 1 ? "No conversations yet." : "No chats in this window."

    function folderName(folderID) {
        for (const folder of viewModel.list.folders) {
            if (folder.id === folderID)
                return folder.name
        }
        return ""
    }
    function startRename(conversationID, storedTitle) {
        renameDraft = storedTitle
        editingConversationID = conversationID
    }
    function commitRename(conversationID, text) {
        if (editingConversationID !== conversationID)
            return
        editingConversationID = ""
        viewModel.list.rename(conversationID, text)
    }
    function startFolderEdit(kind, folderID) {
        folderDraft = kind === "renaming" ? folderName(folderID) : ""
        folderEditID = folderID
        folderEdit = kind
    }
    function commitFolderEdit(text) {
        if (folderEdit.length === 0)
            return
        const kind = folderEdit
        const id = folderEditID
        folderEdit = ""
        if (kind === "renaming") {
            viewModel.list.renameFolder(id, text)
        } else {
            const created = viewModel.list.createFolder(text)
            if (created.length > 0)
                viewModel.list.selectedFolderID = created
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        anchors.bottomMargin: GhostTheme.space24
        spacing: 0

        HubPageHeader {
            objectName: "zibbo-header"
            Layout.fillWidth: true
            palette: page.palette
            title: "Talk to Zibbo."
            subtitle: "Grounded in your dictations, notes, and calls \u2014 ask away."
        }
        Item {
            Layout.preferredHeight: 18
        }
        HubDateFilterBar {
            id: filterBar
            objectName: "zibbo-filter-bar"
            visible: page.viewModel.list.totalCount >= 1
            Layout.fillWidth: true
            palette: page.palette
            filter: page.viewModel.list.dateFilter
            countLabel: page.countLabelText.length > 0 ? page.countLabelText : undefined
            onFilterWritten: next => page.viewModel.list.dateFilter = next
        }
        Item {
            visible: filterBar.visible
            Layout.preferredHeight: 12
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: GhostTheme.space16

            ColumnLayout {
                objectName: "zibbo-left-column"
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                spacing: GhostTheme.space10

                HubButton {
                    id: newChat
                    objectName: "new-chat"
                    Layout.fillWidth: true
                    accessibleName: "Start a new chat"
                    implicitHeight: newChatLabel.implicitHeight + 18
                    onClicked: page.viewModel.newConversation()
                    background: Item {
                        Repeater {
                            model: 6
                            Rectangle {
                                required property int index
                                readonly property real spread: (index + 1) * 1.3
                                x: -spread
                                y: 3 - spread
                                width: newChat.width + 2 * spread
                                height: newChat.height + 2 * spread
                                radius: height / 2
                                color: page.palette.royal
                                opacity: 0.35 / 6
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            gradient: Gradient {
                                GradientStop { position: 0; color: HubPalettes.royalGradient[0] }
                                GradientStop { position: 1; color: HubPalettes.royalGradient[1] }
                            }
                        }
                    }
                    contentItem: Item {
                        Row {
                            id: newChatLabel
                            anchors.centerIn: parent
                            spacing: GhostTheme.space6
                            SymbolGlyph {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "square.and.pencil"
                                size: GhostTheme.type11
                                weight: Font.DemiBold
                                color: "white"
                            }
                            KitText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "New chat"
                                textFormat: Text.PlainText
                                color: "white"
                                font.pointSize: GhostTheme.type12_5
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }

                ZibboWorkspaceSwitcher {
                    id: switcher
                    objectName: "workspace-switcher"
                    visible: page.folderEdit.length === 0
                    Layout.fillWidth: true
                    palette: page.palette
                    workspaceName: page.viewModel.list.workspaceName
                    countText: page.viewModel.list.chatCountText(page.viewModel.list.selectedFolderID.length > 0
                        ? page.viewModel.list.filteredCount : page.viewModel.list.totalCount)
                    onClicked: popover.open()
                }
                Loader {
                    id: folderField
                    objectName: "folder-field"
                    active: page.folderEdit.length > 0
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: ZibboNameField {
                        palette: page.palette
                        symbol: "folder.badge.plus"
                        placeholder: page.folderEdit === "renaming" ? "Rename folder" : "New folder name"
                        text: page.folderDraft
                        onTextChanged: page.folderDraft = text
                        onCommitted: text => page.commitFolderEdit(text)
                        onCancelled: page.folderEdit = ""
                    }
                }
                ZibboWorkspacesPopover {
                    id: popover
                    y: switcher.y + switcher.height + 4
                    x: switcher.x
                    palette: page.palette
                    folders: page.viewModel.list.folders
                    selectedFolderID: page.viewModel.list.selectedFolderID
                    onAllChosen: page.viewModel.list.selectedFolderID = ""
                    onFolderChosen: folderID => page.viewModel.list.selectedFolderID = folderID
                    onNewFolderChosen: page.startFolderEdit("creating", "")
                    onRenameFolderChosen: folderID => page.startFolderEdit("renaming", folderID)
                    onDeleteFolderChosen: folderID => page.viewModel.list.deleteFolder(folderID)
                }

                ListView {
                    id: list
                    objectName: "conversation-list"
                    visible: count > 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: GhostTheme.space6
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.viewModel.list.conversations
                    delegate: Loader {
                        id: entry
                        required property string rowId
                        required property string title
                        required property string storedTitle
                        required property string timeLabel
                        required property string folderID
                        required property bool selected
                        width: ListView.view.width
                        sourceComponent: page.editingConversationID === rowId ? renameField : conversationRow
                        Component {
                            id: conversationRow
                            ZibboConversationRow {
                                objectName: "conversation-" + entry.rowId
                                palette: page.palette
                                rowId: entry.rowId
                                title: entry.title
                                timeLabel: entry.timeLabel
                                isSelected: entry.selected
                                onClicked: page.viewModel.selectConversation(entry.rowId)
                                onMenuRequested: (x, y) => {
                                    conversationMenu.conversationID = entry.rowId
                                    conversationMenu.storedTitle = entry.storedTitle
                                    conversationMenu.folderID = entry.folderID
                                    conversationMenu.popup(this, x, y)
                                }
                            }
                        }
                        Component {
                            id: renameField
                            ZibboNameField {
                                objectName: "rename-" + entry.rowId
                                palette: page.palette
                                placeholder: "Conversation name"
                                text: page.renameDraft
                                onTextChanged: page.renameDraft = text
                                onCommitted: text => page.commitRename(entry.rowId, text)
                                onCancelled: if (page.editingConversationID === entry.rowId) page.editingConversationID = ""
                            }
                        }
                    }
                }
                KitText {
                    objectName: "zibbo-empty"
                    visible: list.count === 0 && page.viewModel.list.listLoaded
                    Layout.fillWidth: true
                    topPadding: GhostTheme.space4
                    text: page.emptyText
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.WordWrap
                    color: page.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                }
                Item {
                    visible: !list.visible
                    Layout.fillHeight: true
                }
            }

            Item {
                objectName: "zibbo-chat-card"
                Layout.fillWidth: true
                Layout.fillHeight: true
                HubCardBackground {
                    anchors.fill: parent
                    palette: page.palette
                    radius: GhostTheme.radius20
                }
                ZibboChatPaneView {
                    id: pane
                    anchors.fill: parent
                    palette: page.palette
                    viewModel: page.viewModel
                    skin: "hubFull"
                    reduceMotionOverride: page.reduceMotionOverride
                    autofocusComposer: false
                    quickAsks: []
                }
            }
        }
    }

    ZibboConversationMenu {
        id: conversationMenu
        property string storedTitle: ""
        folders: page.viewModel.list.folders
        onRenameChosen: conversationID => page.startRename(conversationID, storedTitle)
        onMoveChosen: (conversationID, folderID) => page.viewModel.list.move(conversationID, folderID)
        onDeleteChosen: conversationID => page.viewModel.list.deleteConversation(conversationID)
    }
}
