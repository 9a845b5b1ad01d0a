import QtQuick
import QtQuick.Controls
import CorvelleUI

// One task as a card, on the board and in the by-person cards: the title (or, while it is being
// renamed, the title field) with the actions menu, then the date part, the assignee menu and,
// for a task bound to a recording, the Restricted badge. A click on the card's blank space
// opens the task's sheet, except while its title is being renamed. Every control is one call
// of the pane; the card shows a change only once the stored row comes back.
Rectangle {
    id: card
    // The tasks pane (ChannelTasksPaneModel) and the row of this task (its roles).
    required property QtObject pane
    required property var task
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property bool renaming: pane.editingTaskID.length > 0 && pane.editingTaskID === task.taskID

    objectName: "channel-task-card-" + task.taskID
    implicitHeight: content.implicitHeight + 20
    radius: GhostTheme.radius10
    color: palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
    border.width: 1
    border.color: palette.cardHairline
    Accessible.role: Accessible.Grouping
    Accessible.name: task.cardLabel

    // The card's blank space; the controls above it take their own clicks.
    MouseArea {
        objectName: "channel-task-card-surface-" + card.task.taskID
        anchors.fill: parent
        enabled: !card.renaming
        onClicked: card.pane.openDetail(card.task.taskID)
    }

    Column {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: GhostTheme.space8

        Item {
            width: parent.width
            height: card.renaming ? renameLoader.implicitHeight : Math.max(titleText.implicitHeight, actions.height)

            KitText {
                id: titleText
                objectName: "channel-task-title-" + card.task.taskID
                visible: !card.renaming
                width: parent.width - actions.width - 6
                text: card.task.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            HubButton {
                id: actions
                objectName: "channel-task-actions-" + card.task.taskID
                visible: !card.renaming
                anchors.right: parent.right
                width: 20
                height: 18
                accessibleName: card.task.actionsLabel
                contentItem: IconMenuLabel { palette: card.palette }
                // The menu is made at the first click, so a long list of cards carries none.
                onClicked: {
                    actionsLoader.active = true
                    actionsLoader.item.popup(actions, 0, actions.height)
                }

                Loader {
                    id: actionsLoader
                    active: false
                    sourceComponent: Component {
                        Menu {
                            id: actionsMenu
                            objectName: "channel-task-actions-menu-" + card.task.taskID
                            MenuItem {
                                text: "Rename"
                                onTriggered: card.pane.startRename(card.task.taskID)
                            }
                            MenuItem {
                                objectName: "channel-followup-task-" + card.task.taskID
                                text: "Send follow-up email"
                                onTriggered: card.pane.sendTaskFollowUp(card.task.taskID)
                            }
                            MenuSeparator {}
                            Repeater {
                                model: card.task.moveTargets
                                MenuItem {
                                    required property var modelData
                                    text: modelData.title
                                    onTriggered: card.pane.moveTask(card.task.taskID, modelData.status)
                                }
                            }
                        }
                    }
                }
            }
            // The title field is made while the card is renamed, so a long list of cards
            // carries none.
            Loader {
                id: renameLoader
                active: card.renaming
                width: parent.width
                sourceComponent: ChannelTextField {
                    objectName: "channel-task-rename-" + card.task.taskID
                    width: renameLoader.width
                    palette: card.palette
                    placeholder: "Task title"
                    text: card.pane.editingTitle
                    onTextEdited: card.pane.setEditingTitle(text)
                    onAccepted: card.pane.commitRename()
                }
                onLoaded: item.forceActiveFocus()
            }
        }

        // The parts a task may lack (its date, its weekday, the Restricted badge) are made only
        // for a task that shows them, so a long list of cards carries none of the others.
        Row {
            spacing: GhostTheme.space6
            Loader {
                active: card.task.showsDueChip
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: DueDateChipButton {
                    palette: card.palette
                    accessibilityID: "channel-task-card-duedate-" + card.task.taskID
                    accessibleName: card.task.dueAccessibleLabel
                    dueDate: card.task.dueDate
                    hasDueDate: card.task.hasDueDate
                    dueLabel: card.task.dueLabel
                    overdue: card.task.overdue
                    pickerDay: card.pane.pickerDay(card.task.dueDate)
                    onSetDay: day => card.pane.setDueDate(card.task.taskID, day)
                    onCleared: card.pane.clearDueDate(card.task.taskID)
                }
            }
            Loader {
                active: card.task.showsWeekdayMenu
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: WeekdayMenuButton {
                    palette: card.palette
                    objectName: "channel-task-weekday-" + card.task.taskID
                    accessibleName: card.task.weekdayAccessibleLabel
                    weekdayLabel: card.task.weekdayLabel
                    named: card.task.hasWeekday
                    onPickedWeekday: weekday => card.pane.setWeekday(card.task.taskID, weekday)
                }
            }
            AssigneeMenuButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "channel-task-assignee-" + card.task.taskID
                palette: card.palette
                members: card.pane.members
                side: 20
                iconSize: GhostTheme.type14
                hasAssignee: card.task.hasAssignee
                initials: card.task.assigneeInitials
                highlighted: card.task.assigneeIsMe
                accessibleName: card.task.assigneeAccessibleLabel
                onPickedMember: userID => card.pane.setAssignee(card.task.taskID, userID)
            }
            // Named whether or not the task is restricted; the badge inside it says so.
            Loader {
                objectName: "channel-task-restricted-" + card.task.taskID
                active: card.task.restricted
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: RestrictedBadge {
                    amber: card.amber
                }
            }
        }
    }
}
