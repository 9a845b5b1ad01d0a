import QtQuick
import QtQuick.Controls
import QtQuick.Window
import CorvelleUI

// A channel's Agenda tab: the week's seven day columns, Monday first, under the week's
// navigation and "+ New meeting"; the empty week's card, the failed load's card, and the meeting
// editor over the window while the model holds a draft. Every decision is the model's.
Item {
    id: view
    property hubPalette palette: HubPalettes.day
    property QtObject agenda: null
    readonly property bool failed: agenda !== null && agenda.phase === 3
    readonly property color faint: palette.isDark ? Qt.rgba(1, 1, 1, 0.06)
        : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.05)
    readonly property alias sheet: sheetPopup
    readonly property real columnWidth: agenda ? agenda.columnWidth(grid.width) : 120
    // The hub window's height, which caps the editor's.
    property real windowHeight: Window.height

    // The first showing loads once; a load already on its way is not started again.
    function start() {
        if (agenda && !agenda.hasLoaded && agenda.phase !== 1)
            agenda.load()
    }
    Component.onCompleted: start()
    onAgendaChanged: start()

    Column {
        id: weekColumn
        anchors.fill: parent
        spacing: GhostTheme.space14
        visible: !view.failed

        Row {
            id: weekHeader
            objectName: "agenda-week-header"
            width: parent.width
            height: 30
            spacing: GhostTheme.space10

            Row {
                id: weekNavigation
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space4
                HubButton {
                    objectName: "agenda-prev-week"
                    accessibleName: "Previous week"
                    contentItem: AgendaCircleIcon { palette: view.palette; symbol: "chevron.left"; fill: view.faint }
                    onClicked: view.agenda.previousWeek()
                }
                HubButton {
                    objectName: "agenda-today"
                    accessibleName: "Jump to this week"
                    contentItem: Item {
                        implicitWidth: todayText.implicitWidth + 24
                        implicitHeight: 28
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            antialiasing: true
                            color: view.faint
                            border.width: 1
                            border.color: view.palette.cardHairline
                        }
                        KitText {
                            id: todayText
                            anchors.centerIn: parent
                            text: "Today"
                            textFormat: Text.PlainText
                            color: view.palette.textSecondary
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                    }
                    onClicked: view.agenda.goToToday()
                }
                HubButton {
                    objectName: "agenda-next-week"
                    accessibleName: "Next week"
                    contentItem: AgendaCircleIcon { palette: view.palette; symbol: "chevron.right"; fill: view.faint }
                    onClicked: view.agenda.nextWeek()
                }
            }
            KitText {
                id: weekRange
                objectName: "agenda-week-range"
                anchors.verticalCenter: parent.verticalCenter
                text: view.agenda ? view.agenda.weekRangeLabel : ""
                textFormat: Text.PlainText
                color: view.palette.textSecondary
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                width: Math.max(8, weekHeader.width - weekNavigation.width - weekRange.width - newMeeting.width
                                - 3 * weekHeader.spacing)
                height: 1
            }
            HubButton {
                id: newMeeting
                objectName: "agenda-new-meeting"
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "+ New meeting"
                contentItem: AgendaCapsuleLabel { palette: view.palette; title: "+ New meeting" }
                onClicked: view.agenda.editor.startNewMeeting()
            }
        }

        // The week: seven columns at least 120 wide, cut at the trailing edge when the tab is
        // narrower; it scrolls up and down only.
        Flickable {
            id: grid
            objectName: "agenda-week-grid"
            width: parent.width
            height: parent.height - weekHeader.height - weekColumn.spacing
            visible: view.agenda !== null && !view.agenda.isWeekEmpty
            clip: true
            contentWidth: width
            contentHeight: dayRow.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            Row {
                id: dayRow
                spacing: GhostTheme.space8
                Repeater {
                    model: view.agenda ? view.agenda.days : []
                    delegate: Column {
                        id: dayColumn
                        required property var modelData
                        objectName: "agenda-day-" + modelData.key
                        width: view.columnWidth
                        spacing: GhostTheme.space8
                        Accessible.role: Accessible.Grouping
                        Accessible.name: modelData.accessibilityLabel

                        Rectangle {
                            objectName: "agenda-day-header"
                            readonly property bool isToday: dayColumn.modelData.isToday
                            width: parent.width
                            height: 24
                            radius: height / 2
                            antialiasing: true
                            color: isToday ? view.palette.royal : "transparent"
                            border.width: isToday ? 0 : 1
                            border.color: view.palette.cardHairline
                            Row {
                                anchors.left: parent.left
                                anchors.leftMargin: GhostTheme.space8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: GhostTheme.space5
                                KitText {
                                    anchors.baseline: dayNumber.baseline
                                    text: dayColumn.modelData.weekdayLabel.toUpperCase()
                                    textFormat: Text.PlainText
                                    color: dayColumn.modelData.isToday ? "white" : view.palette.textSecondary
                                    font.pointSize: GhostTheme.type10_5
                                    font.weight: Font.DemiBold
                                    font.letterSpacing: 1.2
                                    Accessible.ignored: true
                                }
                                KitText {
                                    id: dayNumber
                                    text: dayColumn.modelData.dayNumber
                                    textFormat: Text.PlainText
                                    color: dayColumn.modelData.isToday ? "white" : view.palette.textPrimary
                                    font.pointSize: GhostTheme.type12
                                    font.weight: Font.Bold
                                    Accessible.ignored: true
                                }
                            }
                        }
                        Item {
                            width: 1
                            height: 2
                            visible: dayColumn.modelData.meetings.length === 0
                        }
                        Repeater {
                            model: dayColumn.modelData.meetings
                            delegate: AgendaMeetingCard {
                                required property var modelData
                                width: dayColumn.width
                                palette: view.palette
                                agenda: view.agenda
                                card: modelData
                            }
                        }
                    }
                }
            }
        }

        // The empty week: what meetings here are for, and its own "+ New meeting".
        Item {
            id: emptyWeek
            objectName: "agenda-empty-week"
            width: parent.width
            height: parent.height - weekHeader.height - weekColumn.spacing
            visible: view.agenda === null || view.agenda.isWeekEmpty

            HubCardBackground {
                anchors.fill: parent
                palette: view.palette
                radius: GhostTheme.radius15
            }
            Column {
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 48)
                spacing: GhostTheme.space12
                KitText {
                    objectName: "agenda-empty-title"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "No meetings this week."
                    textFormat: Text.PlainText
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                KitText {
                    objectName: "agenda-empty-hint"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Meetings you schedule here become recordable calls \u2014 the Jottle anchors automatically during their window."
                    textFormat: Text.PlainText
                    color: view.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    objectName: "agenda-empty-new-meeting"
                    anchors.horizontalCenter: parent.horizontalCenter
                    accessibleName: "+ New meeting"
                    contentItem: AgendaCapsuleLabel { palette: view.palette; title: "+ New meeting" }
                    onClicked: view.agenda.editor.startNewMeeting()
                }
            }
        }
    }

    // The failed load, alone: no header, no navigation.
    Item {
        objectName: "agenda-load-failed"
        anchors.fill: parent
        visible: view.failed
        HubCardBackground {
            anchors.fill: parent
            palette: view.palette
            radius: GhostTheme.radius15
        }
        Column {
            anchors.centerIn: parent
            spacing: GhostTheme.space10
            KitText {
                objectName: "agenda-load-failed-text"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Couldn't load the agenda."
                textFormat: Text.PlainText
                color: view.palette.textSecondary
                font.pointSize: GhostTheme.type13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            HubButton {
                objectName: "agenda-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                accessibleName: "Retry loading the agenda"
                contentItem: RetryCapsuleLabel { palette: view.palette }
                onClicked: view.agenda.reload()
            }
        }
    }

    // The meeting editor: modal over the hub window while the model holds a draft; Escape or a
    // click outside closes the draft as the sheet's own close button does.
    Popup {
        id: sheetPopup
        objectName: "agenda-sheet-popup"
        readonly property bool shown: view.agenda !== null && view.agenda.editor.hasDraft
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: 540
        height: view.agenda ? view.agenda.sheetHeight(view.agenda.editor.showContacts, view.windowHeight) : 760
        background: Item {}
        onShownChanged: shown ? open() : close()
        Component.onCompleted: if (shown) open()
        onClosed: if (view.agenda && view.agenda.editor.hasDraft) view.agenda.editor.closeDraft()

        contentItem: ChannelMeetingSheet {
            palette: view.palette
            agenda: view.agenda
        }
    }
}
