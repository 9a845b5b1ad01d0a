import QtQuick
import QtQuick.Controls
import CorvelleUI

// The Dashboard tab: the channel's figures. A spinner until the first snapshot, the policy's
// notice when the dashboard is off for members, "Couldn't load the dashboard." with Retry after
// a failure, else the four sections: all time, meetings, effectiveness and the people's (or
// only the user's own) task counts. Every figure and text comes from the model; each showing of
// the tab starts a load, and a refresh keeps the old figures on screen until the new ones come.
Item {
    id: view
    property hubPalette palette: HubPalettes.day
    property QtObject dashboard: null
    property bool reduceMotion: false
    property bool heroAnimates: true
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    readonly property string face: dashboard ? dashboard.face : ""
    readonly property var copy: dashboard ? dashboard.copy : ({})

    function loadTask() {
        if (dashboard)
            dashboard.load()
    }
    function tint(key) {
        return key === "royal" ? palette.royal : key === "secondary" ? palette.textSecondary
            : key === "alarm" ? royalRed : palette.textTertiary
    }

    Component.onCompleted: if (visible) loadTask()
    onVisibleChanged: if (visible) loadTask()

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: view.face === "loading" ? loadingView : view.face === "policyOff" ? policyOffNotice
            : view.face === "failed" ? failureView : view.face === "loaded" ? dashboardContent : null
    }

    Component {
        id: loadingView
        Item {
            objectName: "channel-dashboard-loading"
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                running: parent.visible
            }
        }
    }

    Component {
        id: policyOffNotice
        Item {
            KitText {
                objectName: "channel-dashboard-policy-off"
                anchors.fill: parent
                anchors.margins: GhostTheme.space24
                text: view.copy.policyOffText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: view.palette.textTertiary
                font.pointSize: GhostTheme.type13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Component {
        id: failureView
        Item {
            Column {
                objectName: "channel-dashboard-failed"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                spacing: GhostTheme.space10
                KitText {
                    objectName: "channel-dashboard-failed-text"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.copy.failedText
                    textFormat: Text.PlainText
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    objectName: "channel-dashboard-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    accessibleName: "Retry loading the dashboard"
                    contentItem: RetryCapsuleLabel { palette: view.palette }
                    onClicked: view.loadTask()
                }
            }
        }
    }

    Component {
        id: dashboardContent
        Flickable {
            id: scroller
            objectName: "channel-dashboard"
            clip: true
            contentWidth: width
            contentHeight: sections.implicitHeight + 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }

            Column {
                id: sections
                width: scroller.width
                spacing: GhostTheme.space16

                KitText {
                    objectName: "channel-dashboard-empty"
                    x: 4
                    width: parent.width - 8
                    visible: view.dashboard.isEmpty
                    text: view.copy.emptyText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: view.palette.textTertiary
                    font.pointSize: GhostTheme.type13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                DashboardSectionCard {
                    objectName: "channel-dashboard-section-week"
                    width: parent.width
                    palette: view.palette
                    title: view.copy.allTimeTitle
                    Row {
                        id: heroStats
                        width: parent.width
                        spacing: GhostTheme.space14
                        Repeater {
                            model: view.dashboard.statCards
                            DashboardStatCard {
                                required property var modelData
                                width: (heroStats.width - 3 * heroStats.spacing) / 4
                                palette: view.palette
                                card: modelData
                                countsUp: modelData.key === "meetings"
                                countTarget: view.dashboard.meetingsTotal
                                reduced: view.reduceMotion || !view.heroAnimates
                            }
                        }
                    }
                }

                DashboardSectionCard {
                    objectName: "channel-dashboard-section-meetings"
                    width: parent.width
                    palette: view.palette
                    title: view.copy.weeklyMeetingsTitle
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space14
                        DashboardBarSeries {
                            objectName: "channel-dashboard-week-series"
                            width: parent.width
                            palette: view.palette
                            counts: view.dashboard.weekCounts
                        }
                        ChipFlowLayout {
                            objectName: "channel-dashboard-by-type"
                            width: parent.width
                            visible: view.dashboard.typeChips.length > 0
                            spacing: GhostTheme.space8
                            Repeater {
                                model: view.dashboard.typeChips
                                DashboardTypeChip {
                                    required property var modelData
                                    required property int index
                                    objectName: "channel-dashboard-type-" + index
                                    palette: view.palette
                                    entry: modelData
                                }
                            }
                        }
                    }
                }

                DashboardSectionCard {
                    objectName: "channel-dashboard-section-effectiveness"
                    width: parent.width
                    palette: view.palette
                    title: view.copy.effectivenessTitle
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space12
                        KitText {
                            objectName: "channel-dashboard-call-tasks"
                            width: parent.width
                            text: view.dashboard.callTasksText
                            textFormat: Text.PlainText
                            color: view.palette.textPrimary
                            font.pointSize: GhostTheme.type14
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        DashboardProgressBar {
                            objectName: "channel-dashboard-progress"
                            width: parent.width
                            height: 8
                            palette: view.palette
                            fraction: view.dashboard.callTasksFraction
                        }
                        Row {
                            spacing: GhostTheme.space8
                            Repeater {
                                model: view.dashboard.totalChips
                                DashboardCountChip {
                                    required property var modelData
                                    objectName: modelData.identifier
                                    text: modelData.text
                                    tint: view.tint(modelData.tint)
                                }
                            }
                        }
                    }
                }

                DashboardSectionCard {
                    objectName: view.dashboard.showsPerPerson ? "channel-dashboard-section-per-person"
                        : "channel-dashboard-section-your-numbers"
                    width: parent.width
                    palette: view.palette
                    title: view.dashboard.showsPerPerson ? view.copy.perPersonTitle : view.copy.yourNumbersTitle
                    Loader {
                        width: parent.width
                        sourceComponent: view.dashboard.showsPerPerson ? perPersonList : ownNumbers
                    }
                }
            }
        }
    }

    Component {
        id: perPersonList
        Item {
            implicitHeight: view.dashboard.personRows.length > 0 ? rows.implicitHeight : emptyPeople.implicitHeight
            Column {
                id: rows
                width: parent.width
                spacing: GhostTheme.space10
                visible: view.dashboard.personRows.length > 0
                Repeater {
                    model: view.dashboard.personRows
                    DashboardPersonRow {
                        required property var modelData
                        width: rows.width
                        palette: view.palette
                        royalRed: view.royalRed
                        row: modelData
                    }
                }
            }
            KitText {
                id: emptyPeople
                objectName: "channel-dashboard-per-person-empty"
                visible: view.dashboard.personRows.length === 0
                text: view.copy.noTasksText
                textFormat: Text.PlainText
                color: view.palette.textTertiary
                font.pointSize: GhostTheme.type12
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Component {
        id: ownNumbers
        Column {
            spacing: GhostTheme.space10
            Row {
                spacing: GhostTheme.space8
                Repeater {
                    model: view.dashboard.ownChips
                    DashboardCountChip {
                        required property var modelData
                        objectName: modelData.identifier
                        text: modelData.text
                        tint: view.tint(modelData.tint)
                    }
                }
            }
            KitText {
                objectName: "channel-dashboard-own-caption"
                width: parent.width
                text: view.copy.scopeLimitedText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: view.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
