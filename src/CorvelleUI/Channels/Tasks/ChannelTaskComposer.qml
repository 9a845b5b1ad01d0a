import QtQuick
import QtQuick.Controls
import CorvelleUI

// The foot of one board column: the title field ("Add a task"), the column's due-date chip, its
// assignee menu and the add button, with the column's error line under them. The state is the
// page's, per column: the chip and the menu change only the composer, and Return or the button
// asks the page to add the task.
Column {
    id: composer
    required property QtObject pane
    // "todo", "doing" or "done", and the column's title.
    required property string status
    required property string columnTitle
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property var state: pane.composers[status] || ({})

    spacing: GhostTheme.space6

    Row {
        width: composer.width
        spacing: GhostTheme.space6

        ChannelTextField {
            id: field
            objectName: "channel-task-composer-" + composer.status
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - chip.width - assignee.width - add.width - 3 * parent.spacing
            palette: composer.palette
            placeholder: "Add a task"
            text: composer.state.draft || ""
            onTextEdited: composer.pane.setDraftTitle(composer.status, text)
            onAccepted: composer.pane.createTask(composer.status)
        }
        DueDateChipButton {
            id: chip
            anchors.verticalCenter: parent.verticalCenter
            palette: composer.palette
            accessibilityID: "channel-task-composer-duedate-" + composer.status
            accessibleName: composer.state.dueAccessibleLabel || ""
            dueDate: composer.state.dueDate || ""
            hasDueDate: composer.state.hasDueDate || false
            dueLabel: composer.state.dueLabel || ""
            overdue: false
            pickerDay: composer.pane.pickerDay(composer.state.dueDate || "")
            onSetDay: day => composer.pane.setComposerDueDate(composer.status, day)
            onCleared: composer.pane.clearComposerDueDate(composer.status)
        }
        AssigneeMenuButton {
            id: assignee
            objectName: "channel-task-composer-assignee-" + composer.status
            anchors.verticalCenter: parent.verticalCenter
            palette: composer.palette
            members: composer.pane.members
            side: 24
            iconSize: GhostTheme.type15
            hasAssignee: composer.state.hasAssignee || false
            initials: composer.state.assigneeInitials || ""
            highlighted: composer.state.assigneeIsMe || false
            accessibleName: composer.state.assigneeAccessibleLabel || ""
            onPickedMember: userID => composer.pane.setComposerAssignee(composer.status, userID)
        }
        HubButton {
            id: add
            objectName: "channel-task-add-" + composer.status
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            accessibleName: "Add task to " + composer.columnTitle
            background: Rectangle {
                radius: width / 2
                color: composer.palette.royal
            }
            contentItem: SymbolGlyph {
                symbol: "plus"
                size: GhostTheme.type12
                weight: Font.DemiBold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: composer.pane.createTask(composer.status)
        }
    }
    KitText {
        objectName: "channel-task-composer-error-" + composer.status
        visible: text.length > 0
        width: composer.width
        text: composer.state.error || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: composer.amber
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: "Composer error: " + text
    }
}
