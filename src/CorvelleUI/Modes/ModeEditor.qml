import QtQuick
import CorvelleUI

// The editor of one of the user's own modes, on the model's drafts: "EDITING MODE" over the name
// as typed, Cancel and Save (Ctrl+S, the page's), the name, the weight as two segments, the
// tone, the instructions, the mode's applications and "Delete…".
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
            symbol: editor.viewModel.mode.selectedModeSymbol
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
            kind: "MODE"
            name: editor.viewModel.mode.draftName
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
            enabled: editor.viewModel.mode.canSave
            onClicked: editor.saveRequested()
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Name" }
        ModesField {
            objectName: "mode-name-field"
            width: parent.width
            palette: editor.palette
            placeholder: "Name"
            text: editor.viewModel.mode.draftName
            onEdited: function(value) { editor.viewModel.mode.draftName = value }
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Weight" }
        Rectangle {
            objectName: "weight-picker"
            width: Math.min(parent.width, 420)
            height: 28
            radius: GhostTheme.radius8
            antialiasing: true
            color: GhostTheme.shade(editor.palette.textPrimary, editor.palette.isDark ? 0.06 : 0.04)
            border.width: 1
            border.color: editor.palette.cardHairline
            Accessible.role: Accessible.Grouping
            Accessible.name: "Weight"
            Row {
                anchors.fill: parent
                anchors.margins: GhostTheme.space2
                spacing: GhostTheme.space2
                Repeater {
                    model: [{ weight: "light", title: "Light \u2014 quick polish" },
                            { weight: "heavy", title: "Heavy \u2014 full rewrite" }]
                    HubButton {
                        id: segment
                        required property var modelData
                        objectName: "weight-" + modelData.weight
                        width: (parent.width - 2) / 2
                        height: 24
                        accessibleName: modelData.title
                        selected: editor.viewModel.mode.draftWeight === modelData.weight
                        focusPolicy: Qt.TabFocus
                        background: Rectangle {
                            radius: GhostTheme.radius6
                            antialiasing: true
                            color: segment.selected ? editor.palette.royal : "transparent"
                        }
                        contentItem: KitText {
                            text: segment.modelData.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            color: segment.selected ? "white" : editor.palette.textSecondary
                            font.pointSize: GhostTheme.type11_5
                            font.weight: segment.selected ? Font.DemiBold : Font.Medium
                        }
                        onClicked: editor.viewModel.mode.draftWeight = modelData.weight
                    }
                }
            }
        }
    }
    Column {
        width: editor.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: editor.palette; title: "Tone" }
        ModesField {
            objectName: "mode-tone-field"
            width: parent.width
            palette: editor.palette
            placeholder: "Optional \u2014 e.g. warm, concise"
            accessibleName: "Tone"
            text: editor.viewModel.mode.draftTone
            onEdited: function(value) { editor.viewModel.mode.draftTone = value }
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
                objectName: "mode-instructions-editor"
                width: parent.width
                minimumHeight: 200
                palette: editor.palette
                accessibleName: "Instructions"
                text: editor.viewModel.mode.draftTemplate
                onEdited: function(value) { editor.viewModel.mode.draftTemplate = value }
            }
            KitText {
                width: parent.width
                text: "The ghost follows these instructions when reshaping your words."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: editor.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    ModesDefaultApps {
        width: editor.width
        palette: editor.palette
        viewModel: editor.viewModel
        pageState: editor.pageState
    }
    ModesDeleteButton {
        objectName: "delete-mode"
        palette: editor.palette
        accessibleName: "Delete mode"
        onClicked: editor.pageState.deleteRequested(false)
    }
}
