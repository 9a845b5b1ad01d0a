import QtQuick
import CorvelleUI

// A stored mode, read only: its tile, name, weight and scope, "Edit" (the user's own) or
// "Duplicate & Edit" (a built-in), its instructions, its tone when it has one, its applications
// and, for the user's own, "Delete…". It shows the mode as stored, never the drafts.
Column {
    id: detail
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    property QtObject pageState
    readonly property bool builtin: viewModel.mode.selectedIsBuiltin
    spacing: GhostTheme.space20

    Item {
        width: detail.width
        height: Math.max(tile.height, titleColumn.height, headerButton.height)
        ModesSymbolTile {
            id: tile
            palette: detail.palette
            symbol: detail.viewModel.mode.selectedModeSymbol
            size: 48
            glyphSize: GhostTheme.type20
            cornerRadius: 15
        }
        Column {
            id: titleColumn
            x: tile.width + 14
            width: headerButton.x - x - 8
            spacing: GhostTheme.space7
            KitText {
                objectName: "mode-detail-name"
                width: parent.width
                text: detail.viewModel.mode.selectedModeName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: detail.palette.textPrimary
                font.pointSize: GhostTheme.type22
                font.weight: Font.Bold
                font.letterSpacing: -0.4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Row {
                spacing: GhostTheme.space8
                ModesWeightPill {
                    objectName: "mode-detail-weight"
                    anchors.verticalCenter: parent.verticalCenter
                    palette: detail.palette
                    weight: detail.viewModel.mode.selectedModeWeight
                    size: 10.5
                }
                ModesScopeBadge {
                    objectName: "mode-detail-scope"
                    anchors.verticalCenter: parent.verticalCenter
                    palette: detail.palette
                    builtin: detail.builtin
                }
            }
        }
        ModesPrimaryButton {
            id: headerButton
            objectName: detail.builtin ? "duplicate-and-edit" : "edit"
            anchors.right: parent.right
            palette: detail.palette
            symbol: detail.builtin ? "plus.square.on.square" : "pencil"
            title: detail.builtin ? "Duplicate & Edit" : "Edit"
            onClicked: {
                if (detail.builtin)
                    detail.viewModel.duplicateSelected()
                detail.pageState.editRequested()
            }
        }
    }
    Column {
        width: detail.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: detail.palette; title: "Instructions" }
        ModesTextCard {
            objectName: "mode-detail-instructions"
            width: parent.width
            palette: detail.palette
            content: detail.viewModel.mode.selectedModeTemplate
            placeholder: "No LLM pass \u2014 your words are inserted exactly as you spoke them."
        }
    }
    Column {
        objectName: "mode-detail-tone"
        visible: detail.viewModel.mode.selectedModeTone.length > 0
        width: detail.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: detail.palette; title: "Tone" }
        Rectangle {
            implicitWidth: toneText.implicitWidth + 22
            width: implicitWidth
            height: 26
            radius: height / 2
            antialiasing: true
            color: GhostTheme.shade(detail.palette.accent, detail.palette.isDark ? 0.22 : 0.14)
            border.width: 1
            border.color: GhostTheme.shade(detail.palette.accent, 0.42)
            KitText {
                id: toneText
                anchors.centerIn: parent
                text: detail.viewModel.mode.selectedModeTone
                textFormat: Text.PlainText
                color: detail.palette.accentBright
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    ModesDefaultApps {
        width: detail.width
        palette: detail.palette
        viewModel: detail.viewModel
        pageState: detail.pageState
    }
    ModesDeleteButton {
        objectName: "delete-mode"
        visible: !detail.builtin
        palette: detail.palette
        accessibleName: "Delete mode"
        onClicked: detail.pageState.deleteRequested(false)
    }
}
