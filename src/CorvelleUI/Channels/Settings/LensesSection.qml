import QtQuick
import CorvelleUI

// The nine built-in lenses, read-only, then the channel's own with Edit and Delete (after
// "Delete this lens?"), and below them "New lens" or the one open editor. Read-only for a
// member who cannot manage the channel.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    property real listHeight: 300
    readonly property var editor: settings.lensesEditor.lensEditor
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    spacing: GhostTheme.space12

    KitText {
        objectName: "channel-lenses-intro"
        width: section.width
        text: "Reusable analysis lenses your meeting types can share."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Column {
        width: section.width
        Repeater {
            model: section.settings.menus.playbookTemplates()
            Column {
                id: builtin
                required property int index
                required property var modelData
                width: section.width
                objectName: "channel-lens-builtin-" + modelData.id
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name + ", Built-in"
                SettingsRowDivider { colors: section.colors; visible: builtin.index > 0 }
                Row {
                    height: 36
                    spacing: GhostTheme.space10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: builtin.modelData.emoji
                        textFormat: Text.PlainText
                        font.pointSize: GhostTheme.type14
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: builtin.modelData.name
                        textFormat: Text.PlainText
                        color: section.colors.textPrimary
                        font.pointSize: GhostTheme.type13
                        font.weight: Font.Medium
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: badge.implicitWidth + 12
                        height: 16
                        radius: GhostTheme.radius8
                        color: section.colors.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.16, 0.17, 0.25, 0.06)
                        border.width: 1
                        border.color: section.colors.cardHairline
                        Accessible.ignored: true
                        KitText {
                            id: badge
                            anchors.centerIn: parent
                            text: "Built-in"
                            textFormat: Text.PlainText
                            color: section.colors.textTertiary
                            font.pointSize: GhostTheme.type10
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
        ListView {
            id: list
            objectName: "channel-lenses-list"
            width: section.width
            height: Math.min(contentHeight, section.editor.open ? 160 : section.listHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: section.settings.lensesEditor.lensRows
            delegate: Column {
                id: row
                required property string rowId
                required property string name
                readonly property bool confirming: section.settings.lensesEditor.confirmingDeleteLensID === rowId
                readonly property bool deleting: section.settings.lensesEditor.deletingLensID === rowId
                width: list.width
                objectName: "channel-lens-" + rowId
                Accessible.role: Accessible.ListItem
                Accessible.name: "Lens " + name
                SettingsRowDivider { colors: section.colors }
                Item {
                    width: parent.width
                    height: 40
                    SymbolGlyph {
                        id: aperture
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "camera.aperture"
                        size: GhostTheme.type12
                        color: section.colors.royal
                    }
                    KitText {
                        anchors.left: aperture.right
                        anchors.leftMargin: GhostTheme.space10
                        anchors.right: actions.left
                        anchors.rightMargin: GhostTheme.space8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: section.colors.textPrimary
                        font.pointSize: GhostTheme.type13
                        font.weight: Font.Medium
                    }
                    Row {
                        id: actions
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space6
                        visible: section.settings.canManage && !row.confirming
                        SettingsIconButton {
                            objectName: "channel-lens-edit-" + row.rowId
                            symbol: "pencil"
                            tint: section.colors.textSecondary
                            accessibleName: "Edit " + row.name
                            onClicked: section.settings.lensesEditor.beginEditLens(row.rowId)
                        }
                        SettingsIconButton {
                            objectName: "channel-lens-delete-" + row.rowId
                            symbol: "trash"
                            tint: section.royalRed
                            dimmed: row.deleting
                            enabled: !row.deleting
                            accessibleName: "Delete " + row.name
                            onClicked: section.settings.lensesEditor.requestDeleteLens(row.rowId)
                        }
                    }
                }
                DeleteConfirmation {
                    visible: row.confirming
                    colors: section.colors
                    question: "Delete this lens?"
                    busy: row.deleting
                    confirmID: "channel-lens-delete-confirm-" + row.rowId
                    onCancel: section.settings.lensesEditor.cancelDeleteLens()
                    onConfirm: section.settings.lensesEditor.confirmDeleteLens(row.rowId)
                }
            }
        }
    }
    SectionErrorLine {
        objectName: "channel-lenses-error"
        label: "Lens error"
        message: section.settings.lensesEditor.lensError
    }
    SettingsPillButton {
        objectName: "channel-add-lens"
        visible: !section.editor.open
        colors: section.colors
        text: "New lens"
        dimmed: !section.settings.canManage
        enabled: section.settings.canManage
        onClicked: section.settings.lensesEditor.beginNewLens()
    }
    Loader {
        width: section.width
        active: section.editor.open
        visible: active
        sourceComponent: EditorCard {
            id: card
            width: section.width
            colors: section.colors
            SettingsTextField {
                objectName: "channel-lens-name"
                colors: card.colors
                width: parent.width
                placeholderText: "Name"
                text: section.editor.name
                onTextEdited: section.editor.name = text
            }
            Column {
                width: parent.width
                spacing: GhostTheme.space4
                SettingsCaption { colors: card.colors; text: "LENS INSTRUCTIONS" }
                SettingsTextArea {
                    objectName: "channel-lens-instructions"
                    colors: card.colors
                    accessibleName: "Lens instructions"
                    text: section.editor.instructions
                    onEdited: (value) => section.editor.instructions = value
                }
            }
            EditorFieldCard {
                colors: card.colors
                caption: "PLAYBOOK"
                PlaybookBlock {
                    colors: card.colors
                    text: section.editor.playbook
                    count: section.editor.playbookCount
                    editorHeight: 120
                    accessibleName: "Playbook"
                    editorID: "channel-lens-playbook"
                    counterID: "lens-playbook-counter"
                    templateMenuID: "lens-template-menu"
                    templatePrefix: "lens-template-"
                    importID: "lens-import"
                    noticeID: "lens-import-notice"
                    errorID: "lens-import-error"
                    errorLabel: "Lens import error"
                    notice: section.settings.lensesEditor.lensImportNotice
                    error: section.settings.lensesEditor.lensImportError
                    templates: section.settings.menus.playbookTemplates()
                    onEdited: (value) => section.editor.playbook = value
                    onTemplateChosen: (templateID) => section.settings.lensesEditor.applyLensTemplate(templateID)
                    onFileChosen: (file) => section.settings.lensesEditor.importLensPlaybook(file)
                }
            }
            EditorButtons {
                colors: card.colors
                isNew: section.editor.isNew
                canSave: !section.settings.lensesEditor.isSavingLens
                saveID: "channel-lens-save"
                onCancel: section.settings.lensesEditor.cancelLensEdit()
                onSave: section.settings.lensesEditor.saveLens()
            }
        }
    }
}
