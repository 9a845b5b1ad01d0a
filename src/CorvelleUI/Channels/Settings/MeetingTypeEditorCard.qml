import QtQuick
import CorvelleUI

// The meeting-type editor over the model's open draft: name and emoji, colour, lens and its
// inline instructions, default visibility and cadence, auto-share, the playbook and who sees
// the analyses. Every field writes straight into the draft.
EditorCard {
    id: card
    required property var settings
    readonly property var types: settings.meetingTypesEditor
    readonly property var editor: types.typeEditor

    Row {
        width: parent.width
        spacing: GhostTheme.space8
        SettingsTextField {
            objectName: "meeting-type-name"
            colors: card.colors
            width: parent.width - 78
            placeholderText: "Name"
            text: card.editor.name
            onTextEdited: card.editor.name = text
        }
        SettingsTextField {
            objectName: "meeting-type-emoji"
            colors: card.colors
            width: 70
            placeholderText: "Emoji"
            text: card.editor.emoji
            onTextEdited: card.editor.emoji = text
        }
    }
    ColorSwatchRow {
        colors: card.colors
        selected: card.editor.color
        onChosen: (token) => card.editor.color = token
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space4
        SettingsCaption { colors: card.colors; text: "LENS" }
        MenuPicker {
            id: lensPicker
            objectName: "meeting-type-lens"
            colors: card.colors
            marksCurrent: false
            selected: card.editor.lensRef
            shownText: card.types.lensLabel(card.editor.lensRef)
            accessibleName: "Lens: " + shownText
            options: {
                card.settings.lensesEditor.lensRows.count
                const entries = [{ value: "", label: "None (use inline)", objectName: "meeting-type-lens-none" }]
                for (const choice of card.types.lensMenu())
                    entries.push({ value: choice.ref, label: choice.title })
                return entries
            }
            onChosen: (value) => card.editor.lensRef = value
        }
        KitText {
            objectName: "meeting-type-lens-caption"
            width: parent.width
            text: "Analysis of this call type uses this lens."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space4
        SettingsCaption { colors: card.colors; text: "LENS INSTRUCTIONS" }
        SettingsTextArea {
            objectName: "meeting-type-lens-instructions"
            colors: card.colors
            accessibleName: "Lens instructions"
            text: card.editor.lensInstructions
            onEdited: (value) => card.editor.lensInstructions = value
        }
    }
    Row {
        spacing: GhostTheme.space10
        Column {
            spacing: GhostTheme.space4
            SettingsCaption { colors: card.colors; text: "DEFAULT VISIBILITY" }
            MenuPicker {
                objectName: "meeting-type-visibility"
                colors: card.colors
                marksCurrent: false
                options: card.settings.menus.channelVisibilityOptions()
                selected: card.editor.defaultVisibility
                onChosen: (value) => card.editor.defaultVisibility = value
            }
        }
        Column {
            spacing: GhostTheme.space4
            SettingsCaption { colors: card.colors; text: "CADENCE" }
            MenuPicker {
                objectName: "meeting-type-cadence"
                colors: card.colors
                marksCurrent: false
                options: card.settings.menus.cadenceOptions()
                selected: card.editor.cadenceHint
                onChosen: (value) => card.editor.cadenceHint = value
            }
        }
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space4
        SettingsSwitch {
            objectName: "meeting-type-auto-share"
            palette: card.colors
            label: "Auto-share"
            checked: card.editor.autoShare
            onToggledTo: (value) => card.editor.autoShare = value
        }
        KitText {
            width: parent.width
            text: "Upload this type's calls automatically. Off asks once at call end."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
        }
    }
    EditorFieldCard {
        colors: card.colors
        caption: "PLAYBOOK"
        PlaybookBlock {
            colors: card.colors
            text: card.editor.playbook
            count: card.editor.playbookCount
            editorHeight: 120
            accessibleName: "Playbook"
            editorID: "meeting-type-playbook"
            counterID: "playbook-counter"
            templateMenuID: "playbook-template-menu"
            templatePrefix: "playbook-template-"
            importID: "playbook-import"
            noticeID: "playbook-import-notice"
            errorID: "playbook-import-error"
            errorLabel: "Playbook import error"
            notice: card.types.playbookImportNotice
            error: card.types.playbookImportError
            templates: card.settings.menus.playbookTemplates()
            onEdited: (value) => card.editor.playbook = value
            onTemplateChosen: (templateID) => card.types.applyPlaybookTemplate(templateID)
            onFileChosen: (file) => card.types.importPlaybook(file)
        }
    }
    EditorFieldCard {
        colors: card.colors
        caption: "ANALYSIS VISIBILITY"
        MenuPicker {
            objectName: "meeting-type-analysis-visibility"
            colors: card.colors
            marksCurrent: false
            options: card.settings.menus.analysisVisibilityOptions()
            selected: card.editor.analysisVisibility
            onChosen: (value) => card.editor.analysisVisibility = value
        }
        KitText {
            objectName: "meeting-type-analysis-caption"
            width: parent.width
            text: card.settings.menus.analysisVisibilityCaption(card.editor.analysisVisibility)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ViewerList {
            objectName: "meeting-type-analysis-viewers"
            visible: card.editor.analysisVisibility === "custom"
            colors: card.colors
            model: visible ? card.settings.membersEditor.memberRows : null
            idPrefix: "meeting-type-analysis-viewer-"
            selectedIDs: card.editor.analysisViewers
            onToggled: (userID) => card.editor.toggleViewer(userID)
        }
    }
    EditorButtons {
        colors: card.colors
        isNew: card.editor.isNew
        canSave: !card.types.isSavingType
        saveID: "meeting-type-save"
        onCancel: card.types.cancelTypeEdit()
        onSave: card.types.saveType()
    }
}
