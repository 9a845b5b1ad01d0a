import QtQuick
import CorvelleUI

// The report-type editor over the model's open draft: the name, the meeting types it covers,
// what to analyse, who can see its reports and its schedule.
EditorCard {
    id: card
    required property var settings
    readonly property var editor: settings.reportKitsEditor.reportKitEditor

    SettingsTextField {
        objectName: "report-kit-name"
        colors: card.colors
        width: parent.width
        placeholderText: "Name"
        text: card.editor.name
        onTextEdited: card.editor.name = text
    }
    EditorFieldCard {
        colors: card.colors
        caption: "COVERS"
        KitText {
            visible: covers.count === 0
            text: "No meeting types yet."
            textFormat: Text.PlainText
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
        }
        ListView {
            id: covers
            objectName: "report-kit-covers"
            visible: count > 0
            width: parent.width
            height: Math.min(count > 0 ? count * 35 - 1 : 0, 200)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.settings.meetingTypesEditor.meetingTypeRows
            delegate: Column {
                id: cover
                required property int index
                required property string rowId
                required property string name
                required property string emoji
                required property string color
                readonly property bool ticked: card.editor.meetingTypeIDs.indexOf(rowId) >= 0
                width: covers.width
                SettingsRowDivider { colors: card.colors; visible: cover.index > 0 }
                HubButton {
                    objectName: "report-kit-cover-" + cover.rowId
                    width: parent.width
                    height: 34
                    accessibleName: cover.name
                    selected: cover.ticked
                    onClicked: card.editor.toggleMeetingType(cover.rowId)
                    background: Item { }
                    contentItem: Item {
                        Row {
                            anchors.left: parent.left
                            anchors.right: tick.left
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: GhostTheme.space10
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10
                                height: 10
                                radius: GhostTheme.radius2
                                color: card.colors.meetingTypeColor(cover.color)
                                border.width: 1
                                border.color: card.colors.cardHairline
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: cover.emoji.length > 0
                                text: cover.emoji
                                textFormat: Text.PlainText
                                font.pointSize: GhostTheme.type13
                            }
                            KitText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: cover.name
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                color: card.colors.textPrimary
                                font.pointSize: GhostTheme.type12_5
                            }
                        }
                        SymbolGlyph {
                            id: tick
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: cover.ticked ? "checkmark.circle.fill" : "circle"
                            size: GhostTheme.type14
                            color: cover.ticked ? card.colors.royal : card.colors.textTertiary
                        }
                    }
                }
            }
        }
        KitText {
            objectName: "report-kit-covers-caption"
            width: parent.width
            text: card.editor.meetingTypeIDs.length === 0
                  ? "All call types" : "Which call types this report covers. Cover none to include every call."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    EditorFieldCard {
        colors: card.colors
        caption: "WHAT TO ANALYZE"
        PlaybookBlock {
            colors: card.colors
            text: card.editor.analysisInstructions
            count: card.editor.analysisInstructionsCount
            editorHeight: 100
            accessibleName: "What to analyze"
            editorID: "report-kit-analyze"
            counterID: "report-kit-analyze-counter"
            templateMenuID: "report-template-menu"
            templatePrefix: "report-template-"
            importID: "report-import"
            noticeID: "report-import-notice"
            errorID: "report-import-error"
            errorLabel: "Report import error"
            notice: card.settings.reportKitsEditor.reportImportNotice
            error: card.settings.reportKitsEditor.reportImportError
            templates: card.settings.menus.playbookTemplates()
            onEdited: (value) => card.editor.analysisInstructions = value
            onTemplateChosen: (templateID) => card.settings.reportKitsEditor.applyReportTemplate(templateID)
            onFileChosen: (file) => card.settings.reportKitsEditor.importReportInstructions(file)
        }
    }
    EditorFieldCard {
        colors: card.colors
        caption: "WHO CAN SEE"
        MenuPicker {
            objectName: "report-kit-visibility"
            colors: card.colors
            marksCurrent: false
            options: card.settings.menus.reportVisibilityOptions()
            selected: card.editor.visibility
            onChosen: (value) => card.editor.visibility = value
        }
        KitText {
            objectName: "report-kit-visibility-caption"
            width: parent.width
            text: card.settings.menus.reportVisibilityDescription(card.editor.visibility)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ViewerList {
            objectName: "report-kit-viewers"
            visible: card.editor.visibility === "custom"
            colors: card.colors
            model: visible ? card.settings.membersEditor.memberRows : null
            idPrefix: "report-kit-viewer-"
            selectedIDs: card.editor.viewers
            onToggled: (userID) => card.editor.toggleViewer(userID)
        }
        Column {
            visible: card.editor.visibility === "owner_admins"
            spacing: GhostTheme.space4
            SettingsCaption { colors: card.colors; text: "ABOUT" }
            MenuPicker {
                objectName: "report-kit-subject"
                colors: card.colors
                marksCurrent: false
                selected: card.editor.subjectID
                shownText: card.settings.menus.reportSubjectName(card.editor.subjectID)
                accessibleName: "About: " + shownText
                options: {
                    card.settings.membersEditor.memberRows.count
                    const entries = [{ value: "", label: "No specific person", objectName: "report-kit-subject-none" }]
                    for (const member of card.settings.menus.memberOptions())
                        entries.push({ value: member.value, label: member.label })
                    return entries
                }
                onChosen: (value) => card.editor.subjectID = value
            }
        }
    }
    EditorFieldCard {
        colors: card.colors
        caption: "SCHEDULE"
        Item {
            width: parent.width
            height: schedulePicker.height
            MenuPicker {
                id: schedulePicker
                objectName: "report-kit-schedule"
                colors: card.colors
                marksCurrent: false
                options: card.settings.menus.reportScheduleOptions()
                selected: card.editor.schedule
                onChosen: (value) => card.editor.schedule = value
            }
            SettingsSwitch {
                objectName: "report-kit-enabled"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 110
                palette: card.colors
                label: "Enabled"
                labelSize: 12
                checked: card.editor.enabled
                onToggledTo: (value) => card.editor.enabled = value
            }
        }
        KitText {
            objectName: "report-kit-schedule-note"
            width: parent.width
            text: "Reports post when someone opens the channel after the period ends."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.colors.textTertiary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    EditorButtons {
        colors: card.colors
        isNew: card.editor.isNew
        canSave: card.settings.canManage && !card.settings.reportKitsEditor.isSavingReportKit
        saveID: "report-kit-save"
        onCancel: card.settings.reportKitsEditor.cancelReportKitEdit()
        onSave: card.settings.reportKitsEditor.saveReportKit()
    }
}
