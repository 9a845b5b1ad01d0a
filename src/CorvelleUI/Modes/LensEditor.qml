import QtQuick
import QtQuick.Dialogs
import CorvelleUI

// The editor of one of the user's own lenses, on the model's drafts: "EDITING LENS" over the
// name as typed, Cancel and Save (Ctrl+S, the page's), the name, the instructions, the playbook
// with its counter and "Import file…", and "Delete…". The counter turns royal at the limit.
Column {
    id: editor
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    property QtObject pageState
    signal saveRequested()
    signal cancelRequested()
    spacing: GhostTheme.space18

    Item {
        width: editor.width
        height: Math.max(tile.height, title.height, save.height)
        ModesSymbolTile {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            palette: editor.palette
            symbol: editor.viewModel.lens.hasSelectedLens ? editor.viewModel.lens.selectedLensSymbol : "magnifyingglass"
            size: 40
            glyphSize: GhostTheme.type17
            cornerRadius: 13
        }
        ModesEditingTitle {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            x: tile.width + 12
            width: cancel.x - x - 8
            palette: editor.palette
            kind: "LENS"
            name: editor.viewModel.lens.lensDraftName
        }
        ModesSecondaryButton {
            id: cancel
            objectName: "cancel"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: save.left
            anchors.rightMargin: GhostTheme.space12
            palette: editor.palette
            title: "Cancel"
            onClicked: editor.cancelRequested()
        }
        ModesPrimaryButton {
            id: save
            objectName: "save"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            palette: editor.palette
            title: "Save"
            enabled: editor.viewModel.lens.canSaveLens
            onClicked: editor.saveRequested()
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Name" }
        ModesField {
            objectName: "lens-name-field"
            width: parent.width
            palette: editor.palette
            placeholder: "Name"
            text: editor.viewModel.lens.lensDraftName
            onEdited: function(value) { editor.viewModel.lens.lensDraftName = value }
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Instructions" }
        Column {
            width: parent.width
            spacing: GhostTheme.space6
            ModesTextEditor {
                objectName: "lens-instructions-editor"
                width: parent.width
                palette: editor.palette
                accessibleName: "Instructions"
                text: editor.viewModel.lens.lensDraftInstructions
                onEdited: function(value) { editor.viewModel.lens.lensDraftInstructions = value }
            }
            KitText {
                width: parent.width
                text: "The ghost follows these instructions when reading a call through this lens."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: editor.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Playbook" }
        Column {
            width: parent.width
            spacing: GhostTheme.space6
            ModesTextEditor {
                id: playbook
                objectName: "lens-playbook-editor"
                width: parent.width
                palette: editor.palette
                accessibleName: "Playbook"
                text: editor.viewModel.lens.lensDraftPlaybook
                onEdited: function(value) { editor.viewModel.lens.lensDraftPlaybook = value }
            }
            Item {
                width: parent.width
                height: importButton.height
                KitText {
                    objectName: "playbook-counter"
                    anchors.verticalCenter: parent.verticalCenter
                    text: editor.viewModel.lens.playbookCounterText
                    textFormat: Text.PlainText
                    color: editor.viewModel.lens.playbookAtLimit ? editor.palette.royal : editor.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.Medium
                    Accessible.role: Accessible.StaticText
                    Accessible.name: editor.viewModel.lens.playbookCounterAccessibleName
                }
                ModesSecondaryButton {
                    id: importButton
                    objectName: "import-playbook"
                    anchors.right: parent.right
                    palette: editor.palette
                    title: "Import file\u2026"
                    onClicked: fileDialog.open()
                }
            }
            KitText {
                width: parent.width
                text: "Your playbook is saved with the lens \u2014 he grades the call against it, step by step."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: editor.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    ModesDeleteButton {
        objectName: "delete-lens"
        palette: editor.palette
        accessibleName: "Delete lens"
        onClicked: editor.pageState.deleteRequested(true)
    }

    // One text file (plain text or Markdown), no folders; the read happens off the UI thread.
    FileDialog {
        id: fileDialog
        objectName: "playbook-file-dialog"
        title: "Import playbook"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Text files (*.txt *.md *.markdown *.text)", "Markdown (*.md)"]
        onAccepted: editor.viewModel.lens.importPlaybook(selectedFile)
    }
}
