import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// The modes and lenses page: a split of the sidebar (the family switch, "New mode" or "New
// lens", the list of the shown family) and the scrolling detail of the selected mode or lens,
// with the two delete confirmations over it. Everything it shows comes from the view model
// (ModesViewModel); its own state (editing, the confirmations, the add field, the moved-from
// note) is the ModesPageState it holds. Ctrl+S saves the open editor while Save is enabled.
Item {
    id: view
    required property QtObject viewModel
    // The hub's palette; without one (`paletteGiven` false) the day palette and the ghost's
    // header in the sidebar.
    property hubPalette palette: HubPalettes.day
    property bool paletteGiven: true
    property bool startEditing: false
    property bool reduceMotion: false
    readonly property alias pageState: modesState

    readonly property bool showsLenses: viewModel.hasLensStore && viewModel.family === "lenses"
    readonly property bool editingMode: modesState.editing && viewModel.selectedID.length > 0
        && !viewModel.mode.selectedIsBuiltin && viewModel.mode.hasSelectedMode
    readonly property bool editingLens: modesState.editing && viewModel.selectedLensID.length > 0
        && !viewModel.lens.selectedLensIsBuiltin && viewModel.lens.hasSelectedLens
    readonly property bool canSaveEditor: (detail.shown === "modeEditor" && viewModel.mode.canSave)
        || (detail.shown === "lensEditor" && viewModel.lens.canSaveLens)

    implicitWidth: 580
    implicitHeight: 400

    ModesPageState {
        id: modesState
        Component.onCompleted: editing = view.startEditing
    }
    // The confirmations open when the state asks for them; closing one, by either button,
    // Escape or a click outside, turns its flag off again.
    Connections {
        target: modesState
        // Opened on the next turn, so a menu that asked for it has closed first.
        function onConfirmingDeleteChanged() { if (modesState.confirmingDelete) Qt.callLater(modeDeletion.open) }
        function onConfirmingLensDeleteChanged() { if (modesState.confirmingLensDelete) Qt.callLater(lensDeletion.open) }
    }
    Connections {
        target: view.viewModel
        function onSelectedIDChanged() { modesState.modeSelectionChanged() }
    }
    Connections {
        target: view.viewModel.mode
        function onAppAssigned(bundleID, movedFrom) { modesState.appAdded(movedFrom) }
    }

    function saveEditor() {
        if (detail.shown === "lensEditor") {
            if (!viewModel.lens.canSaveLens)
                return
            viewModel.lens.saveLens()
        } else if (detail.shown === "modeEditor") {
            if (!viewModel.mode.canSave)
                return
            viewModel.mode.save()
        } else {
            return
        }
        modesState.editorClosed()
    }
    function cancelEditor() {
        if (detail.shown === "lensEditor")
            viewModel.selectLens(viewModel.selectedLensID)
        else
            viewModel.select(viewModel.selectedID)
        modesState.editorClosed()
    }

    Shortcut {
        objectName: "save-shortcut"
        sequence: "Ctrl+S"
        enabled: view.visible && view.canSaveEditor
        onActivated: view.saveEditor()
    }

    Rectangle {
        anchors.fill: parent
        color: view.palette.cardFill
        radius: GhostTheme.radius15
    }

    // The split: the sidebar between 234 and 272 wide, the divider dragged by the user, the
    // detail taking the rest (at least 380). Our own, with no layout listening to the lists'
    // rows, so the page goes quietly when the window goes.
    Item {
        id: split
        objectName: "modes-split"
        anchors.fill: parent
        property real sidebarWidth: 252

        Item {
            id: sidebar
            objectName: "modes-sidebar"
            width: Math.max(234, Math.min(272, split.sidebarWidth, split.width - 380))
            height: split.height

            Column {
                id: sidebarTop
                x: 12
                y: 12
                width: sidebar.width - 24
                spacing: GhostTheme.space12

                Item {
                    objectName: "modes-sidebar-spacer"
                    visible: view.paletteGiven
                    width: 1
                    height: 4
                }
                Row {
                    objectName: "modes-sidebar-header"
                    visible: !view.paletteGiven
                    topPadding: GhostTheme.space6
                    spacing: GhostTheme.space8
                    ZibPortraitView {
                        width: 34
                        height: 38
                        reduceMotionOverride: true
                        characterState: ({ activity: "peeking" })
                        Accessible.ignored: true
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space1
                        KitText {
                            text: "Modes"
                            textFormat: Text.PlainText
                            color: view.palette.textPrimary
                            font.pointSize: GhostTheme.type15
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        KitText {
                            text: "How the ghost shapes what you say."
                            textFormat: Text.PlainText
                            color: view.palette.textSecondary
                            font.pointSize: GhostTheme.type10
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
                ModesFamilySwitch {
                    objectName: "mode-family"
                    visible: view.viewModel.hasLensStore
                    width: parent.width
                    palette: view.palette
                    family: view.viewModel.family
                    onChosen: function(family) {
                        view.viewModel.switchFamily(family)
                        modesState.familyClicked()
                    }
                }
                Column {
                    objectName: "lenses-caption"
                    visible: view.showsLenses
                    width: parent.width
                    leftPadding: GhostTheme.space6
                    rightPadding: GhostTheme.space4
                    spacing: GhostTheme.space3
                    KitText {
                        text: "CALL LENSES"
                        textFormat: Text.PlainText
                        color: view.palette.textSecondary
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.5
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    KitText {
                        width: parent.width - 10
                        text: "How he reads a call \u2014 pick a lens, add your playbook."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                        color: view.palette.textTertiary
                        font.pointSize: GhostTheme.type10_5
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                ModesNewItemButton {
                    objectName: view.showsLenses ? "new-lens" : "new-mode"
                    width: parent.width
                    palette: view.palette
                    title: view.showsLenses ? "New lens" : "New mode"
                    onClicked: {
                        if (view.showsLenses)
                            view.viewModel.newLens()
                        else
                            view.viewModel.newMode()
                        modesState.newItemClicked()
                    }
                }
            }
            Loader {
                id: sidebarList
                x: 12
                y: sidebarTop.y + sidebarTop.height + 12
                width: sidebar.width - 24
                height: sidebar.height - y - 14
                sourceComponent: view.showsLenses ? lensList : modeList
            }
            Component {
                id: modeList
                ModesModeList {
                    objectName: "mode-list"
                    palette: view.palette
                    viewModel: view.viewModel
                    onRowClicked: function(id) {
                        view.viewModel.select(id)
                        modesState.rowClicked()
                    }
                    onMenuRequested: function(id, builtin, row) { rowMenu.openFor(id, false, builtin, row) }
                }
            }
            Component {
                id: lensList
                ModesLensList {
                    objectName: "lens-list"
                    palette: view.palette
                    viewModel: view.viewModel
                    onRowClicked: function(id) {
                        view.viewModel.selectLens(id)
                        modesState.rowClicked()
                    }
                    onMenuRequested: function(id, builtin, row) { rowMenu.openFor(id, true, builtin, row) }
                }
            }
        }

        Rectangle {
            objectName: "modes-divider"
            x: sidebar.width
            width: 1
            height: split.height
            color: view.palette.cardHairline
            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: -3
                anchors.rightMargin: -3
                cursorShape: Qt.SplitHCursor
                property real grabbedAt: 0
                onPressed: function(mouse) { grabbedAt = mapToItem(split, mouse.x, 0).x - sidebar.width }
                onPositionChanged: function(mouse) {
                    if (pressed)
                        split.sidebarWidth = Math.max(234, Math.min(272, mapToItem(split, mouse.x, 0).x - grabbedAt))
                }
            }
        }

        Flickable {
            id: detailColumn
            objectName: "modes-detail"
            x: sidebar.width + 1
            width: split.width - x
            height: split.height
            clip: true
            contentWidth: width
            contentHeight: detail.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // A detail taller than the card says so: its bar shows for as long as some is hidden.
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                objectName: "modes-detail-scroll-bar"
                policy: detailColumn.contentHeight > detailColumn.height + 1 ? Controls.ScrollBar.AlwaysOn
                                                                              : Controls.ScrollBar.AlwaysOff
            }

            ModesDetailPane {
                id: detail
                objectName: "modes-detail-pane"
                width: detailColumn.width
                palette: view.palette
                viewModel: view.viewModel
                pageState: modesState
                editingMode: view.editingMode
                editingLens: view.editingLens
                onSaveRequested: view.saveEditor()
                onCancelRequested: view.cancelEditor()
            }
        }
    }

    // The one menu of the sidebar's rows: "Duplicate" selects the row and copies it into the
    // editor; "Delete…", for the user's own only, selects it and asks. The entry chosen acts once
    // the menu has closed, so the confirmation opens over the page, not under the closing menu.
    Controls.Menu {
        id: rowMenu
        objectName: "row-menu"
        property string rowID
        property bool lens: false
        property bool builtin: false
        property string chosen
        function openFor(id, isLens, isBuiltin, row) {
            rowID = id
            lens = isLens
            builtin = isBuiltin
            chosen = ""
            popup(row, 20, row.height / 2)
        }
        onClosed: {
            const entry = chosen
            chosen = ""
            if (entry.length === 0)
                return
            if (lens)
                view.viewModel.selectLens(rowID)
            else
                view.viewModel.select(rowID)
            if (entry === "duplicate") {
                if (lens)
                    view.viewModel.duplicateLens()
                else
                    view.viewModel.duplicateSelected()
                modesState.editRequested()
            } else {
                modesState.deleteRequested(lens)
            }
        }
        Controls.MenuItem {
            objectName: "row-menu-duplicate"
            text: "Duplicate"
            onTriggered: rowMenu.chosen = "duplicate"
        }
        Controls.MenuItem {
            objectName: "row-menu-delete"
            text: "Delete\u2026"
            enabled: !rowMenu.builtin
            visible: !rowMenu.builtin
            height: visible ? implicitHeight : 0
            onTriggered: rowMenu.chosen = "delete"
        }
    }

    ModesDeleteDialog {
        id: modeDeletion
        objectName: "mode-delete-dialog"
        parent: view
        pagePalette: view.palette
        question: "Delete '" + view.viewModel.mode.draftName + "'? Apps using it go back to Clean-up."
        onConfirmed: {
            view.viewModel.deleteSelected()
            modesState.deleteConfirmed()
        }
        onClosed: modesState.confirmationClosed()
    }
    ModesDeleteDialog {
        id: lensDeletion
        objectName: "lens-delete-dialog"
        parent: view
        pagePalette: view.palette
        question: "Delete '" + view.viewModel.lens.lensDraftName + "'? Calls he already read keep their recaps."
        onConfirmed: {
            view.viewModel.deleteLens()
            modesState.deleteConfirmed()
        }
        onClosed: modesState.confirmationClosed()
    }
}
