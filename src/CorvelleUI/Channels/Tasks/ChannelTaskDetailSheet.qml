import QtQuick
import QtQuick.Controls
import CorvelleUI

// One task in a modal sheet of 540 × 660 over the hub: the header with the Restricted badge, the
// task's menu and Close; the title, the Markdown description with Write and Preview, the
// assignee, the due date, the weekday chips (dimmed under a due date), the status, where the task
// came from, the error lines, and the footer with Delete task (asked once more) and Save, which
// is on only for a real change. It edits the page's draft; nothing reaches the backend before
// Save or the confirmed Delete. Escape or a click outside is the system's dismissal: the draft is
// dropped as Close drops it.
Popup {
    id: sheet
    // The tasks pane (ChannelTasksPaneModel).
    required property QtObject pane
    // The sheet's draft and controls (ChannelTaskSheet).
    readonly property QtObject editor: pane.sheet
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    property color royalRed: Qt.rgba(0.80, 0.22, 0.27, 1)
    readonly property var draft: editor.draft
    readonly property color faintFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : GhostTheme.shade(GhostTheme.ink, 0.06)
    readonly property color boxFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"

    objectName: "channel-task-detail-sheet"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 540
    height: 660
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (editor.hasDraft) editor.close()
    Component.onCompleted: if (editor.hasDraft) open()
    Connections {
        target: sheet.editor
        function onDraftChanged() {
            if (sheet.editor.hasDraft && !sheet.opened)
                sheet.open()
            else if (!sheet.editor.hasDraft && sheet.opened)
                sheet.close()
        }
    }

    background: Rectangle {
        color: sheet.palette.isDark ? GhostTheme.ink : "white"
        radius: GhostTheme.radius14
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    component ErrorLine: KitText {
        visible: text.length > 0
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: sheet.amber
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
    }
    component PillButton: HubButton {
        id: pill
        property string title
        property color tint: sheet.palette.royal
        property color fill: GhostTheme.shade(tint, 0.12)
        property color edge: GhostTheme.shade(tint, 0.35)
        property color ink: tint
        property real pillHeight: 26
        accessibleName: title
        height: pillHeight
        leftPadding: GhostTheme.space12
        rightPadding: GhostTheme.space12
        background: Rectangle {
            radius: height / 2
            color: pill.fill
            border.width: 1
            border.color: pill.edge
        }
        contentItem: KitText {
            text: pill.title
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: pill.ink
            font.pointSize: GhostTheme.type11_5
            font.weight: Font.DemiBold
        }
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: sections.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: GhostTheme.space16

            // 1. Header.
            Item {
                width: sections.width
                height: 24
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Task"
                        textFormat: Text.PlainText
                        color: sheet.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.6
                    }
                    RestrictedBadge {
                        objectName: "channel-task-detail-restricted"
                        visible: sheet.draft.restricted || false
                        anchors.verticalCenter: parent.verticalCenter
                        amber: sheet.amber
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    HubButton {
                        id: detailActions
                        objectName: "channel-task-detail-actions"
                        width: 24
                        height: 24
                        accessibleName: "Task actions"
                        contentItem: IconMenuLabel {
                            palette: sheet.palette
                            implicitWidth: 24
                            implicitHeight: 24
                        }
                        onClicked: detailMenu.popup(detailActions, 0, detailActions.height)
                        Menu {
                            id: detailMenu
                            MenuItem {
                                objectName: "channel-followup-detail"
                                text: "Send follow-up email"
                                onTriggered: sheet.editor.sendFollowUp()
                            }
                        }
                    }
                    HubButton {
                        objectName: "channel-task-detail-close"
                        width: 24
                        height: 24
                        accessibleName: "Close"
                        contentItem: IconMenuLabel {
                            palette: sheet.palette
                            symbol: "xmark"
                            implicitWidth: 24
                            implicitHeight: 24
                        }
                        onClicked: sheet.editor.close()
                    }
                }
            }

            // 2. Title.
            Column {
                width: sections.width
                spacing: GhostTheme.space6
                ChannelTaskCaption { colors: sheet.palette; text: "TITLE" }
                KitTextField {
                    id: titleField
                    objectName: "channel-task-detail-title"
                    width: parent.width
                    height: 30
                    leftPadding: GhostTheme.space12
                    rightPadding: GhostTheme.space12
                    placeholderText: "Task title"
                    Accessible.name: "Task title"
                    text: sheet.draft.title || ""
                    color: sheet.palette.textPrimary
                    placeholderTextColor: sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type12_5
                    onTextEdited: sheet.editor.setTitle(text)
                    background: Rectangle {
                        radius: GhostTheme.radius8
                        color: sheet.boxFill
                        border.width: 1
                        border.color: sheet.palette.cardHairline
                    }
                }
            }

            // 3. Description: Write or Preview.
            ChannelTaskDescription {
                sheet: sheet
                sections: sections
            }

            // 4. Assignee.
            ChannelTaskAssignee {
                sheet: sheet
                sections: sections
            }

            // 5. Due date.
            ChannelTaskDueDate {
                sheet: sheet
                sections: sections
            }

            // 6. Weekday, dimmed while a due date is set.
            Column {
                objectName: "channel-task-detail-weekday-section"
                width: sections.width
                spacing: GhostTheme.space6
                opacity: sheet.draft.hasDueDate ? 0.5 : 1
                ChannelTaskCaption { colors: sheet.palette; text: "OR WEEKDAY" }
                Row {
                    objectName: "channel-task-detail-weekday"
                    spacing: GhostTheme.space6
                    Repeater {
                        model: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                        HubButton {
                            id: weekdayChip
                            required property string modelData
                            required property int index
                            objectName: "channel-task-detail-weekday-" + index
                            width: 34
                            height: 24
                            accessibleName: modelData
                            selected: sheet.draft.weekday === index
                            background: Rectangle {
                                radius: height / 2
                                color: weekdayChip.selected ? sheet.palette.royal : GhostTheme.shade(sheet.palette.accent, 0.10)
                                border.width: 1
                                border.color: weekdayChip.selected ? "transparent" : GhostTheme.shade(sheet.palette.accent, 0.30)
                            }
                            contentItem: KitText {
                                text: weekdayChip.modelData
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: weekdayChip.selected ? "white" : sheet.palette.textSecondary
                                font.pointSize: GhostTheme.type11
                                font.weight: Font.DemiBold
                            }
                            onClicked: sheet.editor.toggleWeekday(index)
                        }
                    }
                }
            }

            // 7. Status.
            Column {
                width: sections.width
                spacing: GhostTheme.space6
                ChannelTaskCaption { colors: sheet.palette; text: "STATUS" }
                Rectangle {
                    objectName: "channel-task-detail-status"
                    width: statusRow.implicitWidth + 4
                    height: statusRow.implicitHeight + 4
                    radius: height / 2
                    color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
                    border.width: 1
                    border.color: sheet.palette.cardHairline
                    Row {
                        id: statusRow
                        x: 2
                        y: 2
                        spacing: GhostTheme.space2
                        Repeater {
                            model: [{ title: "To do", status: "todo" }, { title: "Doing", status: "doing" },
                                    { title: "Done", status: "done" }]
                            HubButton {
                                required property var modelData
                                objectName: "channel-task-detail-status-" + modelData.status
                                accessibleName: modelData.title
                                selected: sheet.draft.status === modelData.status
                                contentItem: SegmentPillLabel {
                                    palette: sheet.palette
                                    title: parent.modelData.title
                                    selected: parent.selected
                                    labelHeight: 26
                                    fontSize: 12
                                    sidePadding: GhostTheme.space14
                                }
                                onClicked: sheet.editor.setStatus(modelData.status)
                            }
                        }
                    }
                }
            }

            // 8. Origin.
            KitText {
                objectName: "channel-task-detail-origin"
                visible: sheet.draft.hasOrigin || false
                text: "From: a shared call"
                textFormat: Text.PlainText
                color: sheet.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // 9, 10. Error lines.
            ErrorLine {
                objectName: "channel-task-detail-error"
                text: sheet.draft.error || ""
                Accessible.name: "Task detail error: " + text
            }
            ErrorLine {
                objectName: "channel-followup-error"
                text: sheet.pane.followUpError
                Accessible.name: "Follow-up error: " + text
            }

            // 11, 12. The footer under its rule.
            Rectangle {
                width: sections.width
                height: 1
                color: sheet.palette.cardHairline
            }
            Item {
                width: sections.width
                height: 30
                PillButton {
                    objectName: "channel-task-detail-delete"
                    visible: !(sheet.draft.confirmingDelete || false)
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Delete task"
                    tint: sheet.royalRed
                    fill: GhostTheme.shade(sheet.royalRed, 0.10)
                    pillHeight: 30
                    onClicked: sheet.editor.askDelete()
                }
                Row {
                    visible: sheet.draft.confirmingDelete || false
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    KitText {
                        objectName: "channel-task-detail-delete-question"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Delete this task?"
                        textFormat: Text.PlainText
                        color: sheet.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                    }
                    PillButton {
                        objectName: "channel-task-detail-delete-cancel"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Cancel"
                        onClicked: sheet.editor.cancelDelete()
                    }
                    PillButton {
                        objectName: "channel-task-detail-delete-confirm"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Delete"
                        enabled: !(sheet.draft.isDeleting || false)
                        fill: enabled ? sheet.royalRed : sheet.faintFill
                        edge: "transparent"
                        ink: enabled ? "white" : sheet.palette.textTertiary
                        onClicked: sheet.editor.deleteTask()
                    }
                }
                HubButton {
                    id: save
                    objectName: "channel-task-detail-save"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accessibleName: "Save"
                    enabled: sheet.draft.canSave || false
                    height: 30
                    leftPadding: GhostTheme.space14
                    rightPadding: GhostTheme.space14
                    background: Rectangle {
                        radius: height / 2
                        color: save.enabled ? sheet.palette.royal : sheet.faintFill
                    }
                    contentItem: KitText {
                        text: "Save"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: save.enabled ? "white" : sheet.palette.textTertiary
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.DemiBold
                    }
                    onClicked: sheet.editor.save()
                }
            }
        }
    }

    // A teammate's link opens only once its real host was shown and the user said so.
    MemberLinkOpener { id: memberLinks }
    MemberLinkConfirmation {
        parent: sheet.contentItem
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 28)
        z: 10
        colors: sheet.palette
        opener: memberLinks
    }
}
