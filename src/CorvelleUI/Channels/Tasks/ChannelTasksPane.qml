import QtQuick
import CorvelleUI

// A channel page's Tasks tab: the Board / By person toggle, the task and follow-up error lines,
// then the body: the failure card with Retry while the page's load failed, the by-person layout,
// or the board of To do, Doing and Done side by side, each column scrolling its own cards.
Item {
    id: paneView
    // The page's tasks pane (ChannelTasksPaneModel).
    required property QtObject pane
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property var columnTitles: ({ todo: "To do", doing: "Doing", done: "Done" })

    objectName: "channel-tasks-pane"

    Column {
        id: top
        width: paneView.width
        spacing: GhostTheme.space12

        Rectangle {
            id: toggle
            objectName: "channel-tasks-view-toggle"
            width: segments.implicitWidth + 4
            height: segments.implicitHeight + 4
            radius: height / 2
            color: paneView.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
            border.width: 1
            border.color: paneView.palette.cardHairline
            Accessible.role: Accessible.Grouping
            Accessible.name: "Tasks view"
            Row {
                id: segments
                x: 2
                y: 2
                spacing: GhostTheme.space2
                Repeater {
                    model: [{ title: "Board", view: "board" }, { title: "By person", view: "person" }]
                    HubButton {
                        required property var modelData
                        objectName: "channel-tasks-view-" + modelData.view
                        accessibleName: modelData.title
                        selected: paneView.pane.tasksView === modelData.view
                        contentItem: SegmentPillLabel {
                            palette: paneView.palette
                            title: parent.modelData.title
                            selected: parent.selected
                            labelHeight: 24
                            fontSize: 12
                            sidePadding: GhostTheme.space16
                        }
                        onClicked: paneView.pane.setTasksView(modelData.view)
                    }
                }
            }
        }
        KitText {
            objectName: "channel-task-error"
            visible: text.length > 0
            width: top.width
            text: paneView.pane.taskError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: paneView.amber
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: "Task error: " + text
        }
        KitText {
            objectName: "channel-followup-error"
            visible: text.length > 0
            width: top.width
            text: paneView.pane.followUpError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: paneView.amber
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: "Follow-up error: " + text
        }
    }

    Item {
        id: body
        anchors.top: top.bottom
        anchors.topMargin: GhostTheme.space12
        anchors.bottom: parent.bottom
        width: paneView.width

        Item {
            objectName: "channel-tasks-failure"
            visible: paneView.pane.loadFailed
            anchors.fill: parent
            HubCardBackground {
                anchors.fill: parent
                palette: paneView.palette
                radius: GhostTheme.radius15
            }
            ChannelLoadFailure {
                anchors.centerIn: parent
                palette: paneView.palette
                page: paneView.pane
            }
        }
        // The by-person layout is made the first time it is chosen and kept from then on, so a
        // board alone carries none of its rows.
        Loader {
            id: byPerson
            property bool chosen: false
            visible: !paneView.pane.loadFailed && paneView.pane.tasksView === "person"
            anchors.fill: parent
            active: chosen || paneView.pane.tasksView === "person"
            onLoaded: chosen = true
            sourceComponent: ChannelTasksByPerson {
                pane: paneView.pane
                palette: paneView.palette
                amber: paneView.amber
            }
        }
        Row {
            id: board
            objectName: "channel-task-board"
            visible: !paneView.pane.loadFailed && paneView.pane.tasksView !== "person"
            spacing: GhostTheme.space14
            Repeater {
                model: ["todo", "doing", "done"]
                ChannelTaskBoardColumn {
                    required property string modelData
                    width: (body.width - 2 * board.spacing) / 3
                    height: Math.max(320, body.height)
                    pane: paneView.pane
                    status: modelData
                    columnTitle: paneView.columnTitles[modelData]
                    tasks: paneView.pane[modelData + "Column"]
                    palette: paneView.palette
                    amber: paneView.amber
                }
            }
        }
    }
}
