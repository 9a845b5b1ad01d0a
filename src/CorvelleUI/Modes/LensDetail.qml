import QtQuick
import CorvelleUI

// A stored call lens, read only: its tile, name, the "Call lens" tag and its scope, "Edit" (the
// user's own) or "Duplicate & Edit" (a built-in), its instructions, its playbook and, for the
// user's own, "Delete…". It shows the lens as stored, never the drafts.
Column {
    id: detail
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    property QtObject pageState
    readonly property bool builtin: viewModel.lens.selectedLensIsBuiltin
    spacing: GhostTheme.space20

    Item {
        width: detail.width
        height: Math.max(tile.height, titleColumn.height, headerButton.height)
        ModesSymbolTile {
            id: tile
            palette: detail.palette
            symbol: detail.viewModel.lens.selectedLensSymbol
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
                objectName: "lens-detail-name"
                width: parent.width
                text: detail.viewModel.lens.selectedLensName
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
                Rectangle {
                    objectName: "call-lens-tag"
                    anchors.verticalCenter: parent.verticalCenter
                    width: tag.implicitWidth + 16
                    height: tag.implicitHeight + 6
                    radius: height / 2
                    antialiasing: true
                    color: GhostTheme.shade(Qt.rgba(0.55, 0.67, 0.98, 1), detail.palette.isDark ? 0.24 : 0.18)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Call lens"
                    Row {
                        id: tag
                        anchors.centerIn: parent
                        spacing: GhostTheme.space4
                        SymbolGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "magnifyingglass"
                            size: GhostTheme.type8
                            weight: Font.Bold
                            color: GhostTheme.shade(detail.palette.textPrimary, 0.9)
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Call lens"
                            textFormat: Text.PlainText
                            color: GhostTheme.shade(detail.palette.textPrimary, 0.9)
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.Bold
                            font.letterSpacing: 0.3
                            Accessible.ignored: true
                        }
                    }
                }
                ModesScopeBadge {
                    objectName: "lens-detail-scope"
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
                    detail.viewModel.duplicateLens()
                detail.pageState.editRequested()
            }
        }
    }
    Column {
        width: detail.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: detail.palette; title: "Instructions" }
        ModesTextCard {
            objectName: "lens-detail-instructions"
            width: parent.width
            palette: detail.palette
            content: detail.viewModel.lens.selectedLensInstructions
            placeholder: "No instructions yet \u2014 he reads the call the standard way."
        }
    }
    Column {
        width: detail.width
        spacing: GhostTheme.space9
        ModesSectionLabel { palette: detail.palette; title: "Playbook" }
        ModesTextCard {
            objectName: "lens-detail-playbook"
            width: parent.width
            palette: detail.palette
            content: detail.viewModel.lens.selectedLensPlaybook
            placeholder: detail.builtin
                ? "Duplicate this lens to add your playbook \u2014 he grades the call against it, step by step."
                : "No playbook yet \u2014 paste your script and he grades the call against it, step by step."
        }
    }
    ModesDeleteButton {
        objectName: "delete-lens"
        visible: !detail.builtin
        palette: detail.palette
        accessibleName: "Delete lens"
        onClicked: detail.pageState.deleteRequested(true)
    }
}
