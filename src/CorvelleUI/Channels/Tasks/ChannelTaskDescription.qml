import QtQuick
import QtQuick.Controls
import CorvelleUI

// The task sheet's description: Write or Preview, the plain editor, and the Markdown preview.
Column {
    // The task sheet (ChannelTaskDetailSheet): its pane model, draft, palette and colours.
    required property QtObject sheet
    // The sheet's column of sections, whose width each section takes.
    required property Item sections
    width: sections.width
    spacing: GhostTheme.space6
    ChannelTaskCaption { colors: sheet.palette; text: "DESCRIPTION" }
    Column {
        width: parent.width
        spacing: GhostTheme.space8
        Rectangle {
            objectName: "channel-task-detail-desc-mode"
            width: modeRow.implicitWidth + 4
            height: modeRow.implicitHeight + 4
            radius: height / 2
            color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
            border.width: 1
            border.color: sheet.palette.cardHairline
            Row {
                id: modeRow
                x: 2
                y: 2
                spacing: GhostTheme.space2
                Repeater {
                    model: [{ title: "Write", mode: "write" }, { title: "Preview", mode: "preview" }]
                    HubButton {
                        required property var modelData
                        objectName: "channel-task-detail-mode-" + modelData.mode
                        accessibleName: modelData.title
                        selected: sheet.draft.mode === modelData.mode
                        contentItem: SegmentPillLabel {
                            palette: sheet.palette
                            title: parent.modelData.title
                            selected: parent.selected
                            labelHeight: 22
                            fontSize: 11.5
                            sidePadding: GhostTheme.space14
                        }
                        onClicked: sheet.editor.setMode(modelData.mode)
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 110
            Rectangle {
                visible: sheet.draft.mode !== "preview"
                anchors.fill: parent
                radius: GhostTheme.radius10
                color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
                border.width: 1
                border.color: sheet.palette.cardHairline
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: GhostTheme.space1
                    KitTextArea {
                        id: descriptionField
                        objectName: "channel-task-detail-description"
                        padding: GhostTheme.space8
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        Accessible.name: "Task description"
                        text: sheet.draft.description || ""
                        color: sheet.palette.textPrimary
                        font.pointSize: GhostTheme.type13
                        background: null
                        onTextChanged: if (activeFocus && text !== (sheet.draft.description || ""))
                            sheet.editor.setDescription(text)
                    }
                }
            }
            Rectangle {
                objectName: "channel-task-detail-preview"
                visible: sheet.draft.mode === "preview"
                anchors.fill: parent
                radius: GhostTheme.radius10
                color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.04) : GhostTheme.shade(GhostTheme.ink, 0.03)
                border.width: 1
                border.color: sheet.palette.cardHairline
                clip: true
                Flickable {
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: preview.implicitHeight + 24
                    boundsBehavior: Flickable.StopAtBounds
                    ZibboMarkdownView {
                        id: preview
                        x: 12
                        y: 12
                        width: parent.width - 24
                        palette: sheet.palette
                        // Another member's text: drawn, acted on never, its links opened only once their host was shown.
                        text: sheet.draft.mode === "preview" ? (sheet.draft.description || "") : ""
                        writtenByMembers: true
                        messageId: ""
                        savedDraftIds: []
                        saveDraftHandler: function () { return false }
                        actionViewModel: null
                        linkOpener: memberLinks
                    }
                }
            }
        }
    }
}
