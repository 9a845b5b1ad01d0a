import QtQuick
import CorvelleUI

// One team channel's page in the hub: the header with its name and members, the sub-tab bar,
// the welcome card of a new channel, and the content of the current sub-tab, which the rules on
// managing the channel and on the dashboard's policy choose again however the sub-tab was set.
// The page model comes from `channels` by `channelID` (the hub), or as `page` (the tests); the
// view keeps nothing of its own. Each tab's view is made when its tab shows, over the tab model
// the page keeps, so leaving a tab and coming back keeps its loaded state and drafts.
Item {
    id: view
    property hubPalette palette: HubPalettes.day
    property alias page: pageShell.page
    property alias channels: pageShell.channels
    property alias channelID: pageShell.channelID
    readonly property alias shell: pageShell
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // The hub's reduce-motion choice, for the tabs that animate.
    property bool reduceMotion: false
    // The tab's view now on screen.
    readonly property alias contentItem: content.item
    // A tab that opens on a field (the chat's composer) names it `initialFocus`: it takes the
    // keyboard whenever the page or that tab comes on screen.
    readonly property Item initialFocus: content.item && content.item.initialFocus !== undefined
        ? content.item.initialFocus : null
    function takeInitialFocus() {
        if (visible && frame.visible && initialFocus)
            initialFocus.forceActiveFocus(Qt.OtherFocusReason)
    }
    onVisibleChanged: takeInitialFocus()
    Component.onCompleted: Qt.callLater(takeInitialFocus)

    ChannelPageShell { id: pageShell }

    // Each tab's content, one line per tab.
    Component { id: overviewContent; ChannelOverviewView { palette: view.palette; overview: pageShell.overviewModel } }
    Component { id: agendaContent; ChannelAgendaView { palette: view.palette; agenda: pageShell.agendaModel } }
    Component { id: callsContent; ChannelCallsView { palette: view.palette; calls: pageShell.callsModel } }
    Component { id: chatContent; ChannelChatView { palette: view.palette; page: pageShell.page; amber: view.amber } }
    Component { id: tasksContent; Item { id: tasksArea; readonly property QtObject pane: pageShell.page.tasks.tasksPane; ChannelTasksPane { anchors.fill: parent; pane: tasksArea.pane; palette: view.palette; amber: view.amber } Loader { objectName: "channel-task-sheet-host"; active: tasksArea.pane.sheet.hasDraft; sourceComponent: taskSheet } } }
    Component { id: dashboardContent; ChannelDashboardView { palette: view.palette; dashboard: pageShell.dashboardModel; reduceMotion: view.reduceMotion } }
    Component { id: reportsContent; ChannelReportsView { palette: view.palette; reports: pageShell.reportsModel; amber: view.amber } }
    Component { id: settingsContent; ChannelSettingsView { colors: view.palette; settings: pageShell.settingsModel } }

    // The task sheet, made while the page holds a task's draft and only under the Tasks tab; a
    // system dismissal (Escape, a click outside) closes the draft.
    Component { id: taskSheet; ChannelTaskDetailSheet { pane: pageShell.page.tasks.tasksPane; palette: view.palette; amber: view.amber } }

    Item {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        anchors.bottomMargin: GhostTheme.space24
        visible: pageShell.page !== null
        onVisibleChanged: view.takeInitialFocus()

        ChannelPageHeader {
            id: header
            objectName: "channel-header"
            width: parent.width
            palette: view.palette
            page: pageShell.page
            shell: pageShell
            amber: view.amber
        }
        ChannelSubTabBar {
            id: bar
            objectName: "channel-subtab-bar"
            anchors.top: header.bottom
            anchors.topMargin: GhostTheme.space16
            palette: view.palette
            page: pageShell.page
            shell: pageShell
        }
        ChannelWelcomeCard {
            id: welcome
            objectName: "channel-welcome"
            anchors.top: bar.bottom
            anchors.topMargin: GhostTheme.space16
            width: parent.width
            visible: pageShell.page !== null && pageShell.page.showWelcome
            palette: view.palette
            page: pageShell.page
            shell: pageShell
        }
        Loader {
            id: content
            objectName: "channel-content"
            anchors.top: welcome.visible ? welcome.bottom : bar.bottom
            anchors.topMargin: GhostTheme.space16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            // Which content shows ("chat" too for a tab the user may not open).
            readonly property string kind: pageShell.content
            onLoaded: view.takeInitialFocus()
            sourceComponent: {
                switch (kind) {
                case "overview": return overviewContent
                case "agenda": return agendaContent
                case "calls": return callsContent
                case "chat": return chatContent
                case "tasks": return tasksContent
                case "dashboard": return dashboardContent
                case "reports": return reportsContent
                case "settings": return settingsContent
                }
                return null
            }
        }
    }
}
