import QtQuick
import CorvelleUI

// The hub's calls section: the header with the record control, the processing and failure
// notices, the date filter, the calls of the current page as cards and the pager; "No calls
// yet" when there are none. A card opens its call's page in place of the list; the page
// remembers only which call is open. Everything it shows comes from the calls model
// (`model.viewModel`).
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    readonly property QtObject viewModel: model ? model.viewModel : null
    // The call whose page is open; empty for the list.
    property string selectedID
    readonly property bool hasSelectedCall: selectedID.length > 0 && viewModel !== null
        && openRow >= 0
    // Where the open call sits in the current page, -1 when it is not there.
    property int openRow: -1
    readonly property var phase: viewModel ? viewModel.status.phase : null
    readonly property bool quietPhase: phase !== null && (phase.isIdle || phase.isFailed)
    // Calls on show are never "No calls yet", even before the count of all calls is back.
    readonly property bool showsEmptyLibrary: viewModel !== null && viewModel.loaded && quietPhase
        && viewModel.totalCount === 0 && viewModel.calls.count === 0
    readonly property bool showsFilteredEmpty: viewModel !== null && viewModel.loaded && quietPhase
        && viewModel.totalCount >= 1 && viewModel.calls.count === 0
    readonly property var callCountLabel: viewModel === null || !viewModel.dateFilter.isFiltering ? undefined
        : viewModel.filteredCount + (viewModel.filteredCount === 1 ? " call" : " calls")
    readonly property color danger: Qt.rgba(0.86, 0.34, 0.34, 1)

    function findOpenRow() {
        openRow = viewModel && selectedID.length > 0 ? viewModel.calls.rowOf(selectedID) : -1
    }
    function consumePendingReveal() {
        if (!viewModel)
            return
        var id = viewModel.takePendingReveal()
        if (id.length > 0)
            selectedID = id
    }
    onSelectedIDChanged: findOpenRow()
    onVisibleChanged: if (visible) consumePendingReveal()
    Component.onCompleted: consumePendingReveal()

    Connections {
        target: page.viewModel
        function onPendingRevealIDChanged() {
            if (page.viewModel.pendingRevealID.length > 0 && page.visible)
                page.consumePendingReveal()
        }
        function onPagingChanged() {
            if (list.shownPage !== page.viewModel.page) {
                list.shownPage = page.viewModel.page
                list.positionViewAtBeginning()
            }
        }
    }
    Connections {
        target: page.viewModel ? page.viewModel.calls : null
        // Looked up once the list has taken all of a new page's changes: while its rows are
        // being inserted the places of the others are not known yet.
        function onCountChanged() { Qt.callLater(page.findOpenRow) }
        function onRowsInserted() { Qt.callLater(page.findOpenRow) }
        function onRowsRemoved() { Qt.callLater(page.findOpenRow) }
        function onRowsMoved() { Qt.callLater(page.findOpenRow) }
        function onModelReset() { Qt.callLater(page.findOpenRow) }
    }

    // The open call's page, made anew for each call it shows.
    Loader {
        id: detail
        objectName: "call-page"
        anchors.fill: parent
        active: page.hasSelectedCall
        visible: active
        property string callID: page.hasSelectedCall ? page.selectedID : ""
        onCallIDChanged: if (active) { active = false; active = Qt.binding(function() { return page.hasSelectedCall }) }
        sourceComponent: Component {
            CallDetailPage {
                palette: page.palette
                viewModel: page.viewModel
                callID: detail.callID
                onBack: page.selectedID = ""
            }
        }
    }

    Item {
        id: listPage
        objectName: "calls-list-page"
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        anchors.bottomMargin: GhostTheme.space24
        visible: !page.hasSelectedCall

        HubPageHeader {
            id: header
            objectName: "calls-header"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            palette: page.palette
            title: "Calls, recapped."
            subtitle: page.ghostName + " records and recaps \u2014 no bot ever joins."
            trailingAccessory: Component {
                CallsRecordButton {
                    objectName: "record-control"
                    palette: page.palette
                    recording: page.phase !== null && page.phase.isRecording
                    seconds: page.phase !== null ? page.phase.seconds : 0
                    onClicked: page.viewModel.recordToggle()
                }
            }
        }

        Column {
            id: upper
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.topMargin: GhostTheme.space18
            spacing: 0

            // The processing or failure notice, made the first time the flow shows one.
            KeptLoader {
                id: noticeSlot
                objectName: "calls-notice"
                width: parent.width
                shown: page.phase !== null && (page.phase.isProcessing || page.phase.isFailed)
                sourceComponent: HubCardBackground {
                    id: notice
                    palette: page.palette
                    radius: GhostTheme.radius12
                    height: noticeRow.implicitHeight + 20
                    Row {
                        id: noticeRow
                        anchors.left: parent.left
                        anchors.leftMargin: GhostTheme.space14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space8
                        // The processing spinner: an arc turning once a second.
                        Item {
                            objectName: "notice-spinner"
                            visible: page.phase !== null && page.phase.isProcessing
                            width: 14
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle {
                                anchors.fill: parent
                                radius: width / 2
                                color: "transparent"
                                border.width: 2
                                border.color: GhostTheme.shade(page.palette.textSecondary, 0.35)
                            }
                            Rectangle {
                                width: 4
                                height: 4
                                radius: GhostTheme.radius2
                                x: 5
                                y: 0
                                color: page.palette.textSecondary
                            }
                            RotationAnimation on rotation {
                                running: parent.visible && !page.reduceMotion
                                from: 0
                                to: 360
                                duration: 1000
                                loops: Animation.Infinite
                            }
                        }
                        SymbolGlyph {
                            visible: page.phase !== null && page.phase.isFailed
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "exclamationmark.triangle.fill"
                            size: GhostTheme.type11
                            weight: Font.DemiBold
                            color: page.danger
                        }
                        KitText {
                            objectName: "notice-text"
                            anchors.verticalCenter: parent.verticalCenter
                            width: notice.width - 28 - 22
                            text: page.phase !== null ? page.phase.text : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: page.phase !== null && page.phase.isFailed ? page.danger : page.palette.textSecondary
                            font.pointSize: GhostTheme.type12_5
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
            Item { width: 1; height: noticeSlot.visible ? 14 : 0 }

            HubDateFilterBar {
                id: filterBar
                objectName: "filter-bar"
                width: parent.width
                visible: page.viewModel !== null && page.viewModel.totalCount >= 1
                height: visible ? implicitHeight : 0
                palette: page.palette
                filter: page.viewModel ? page.viewModel.dateFilter : HubBarRules.cleared()
                countLabel: page.callCountLabel
                now: function() { return page.viewModel.now() }
                onFilterWritten: next => page.viewModel.dateFilter = next
            }
            Item { width: 1; height: filterBar.visible ? 12 : 0 }
        }

        // No calls at all: the companion, a line of what to do, and the record button. Made the
        // first time the library shows empty.
        KeptLoader {
            objectName: "calls-empty"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: upper.bottom
            shown: page.showsEmptyLibrary
            sourceComponent: HubCardBackground {
                height: Math.max(260, emptyColumn.implicitHeight + 56)
                palette: page.palette
                radius: GhostTheme.radius15
                Column {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 56
                    spacing: GhostTheme.space14
                    ZibGlyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 52
                        height: 58
                    }
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space5
                        KitText {
                            objectName: "empty-title"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "No calls yet"
                            textFormat: Text.PlainText
                            color: page.palette.textPrimary
                            font.pointSize: GhostTheme.type16
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        KitText {
                            objectName: "empty-body"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Hit Record call when your meeting starts \u2014\n" + page.ghostName
                                + " captures both sides, then writes the recap."
                            textFormat: Text.PlainText
                            color: page.palette.textSecondary
                            font.pointSize: GhostTheme.type12_5
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    CallsRecordButton {
                        objectName: "empty-record"
                        anchors.horizontalCenter: parent.horizontalCenter
                        palette: page.palette
                        onClicked: page.viewModel.recordToggle()
                    }
                }
            }
        }

        // Calls, but none inside the filter. Made the first time a filter leaves none.
        KeptLoader {
            objectName: "calls-filtered-empty"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: upper.bottom
            shown: page.showsFilteredEmpty
            sourceComponent: HubCardBackground {
                height: 260
                palette: page.palette
                radius: GhostTheme.radius15
                HubFilterEmptyState {
                    objectName: "empty-state"
                    anchors.fill: parent
                    palette: page.palette
                    onClear: function() { page.viewModel.dateFilter = HubBarRules.cleared() }
                }
            }
        }

        ListView {
            id: list
            objectName: "calls-list"
            property int shownPage: 1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: upper.bottom
            anchors.bottom: pager.top
            anchors.bottomMargin: pager.visible ? 12 : 0
            clip: true
            cacheBuffer: 0
            spacing: GhostTheme.space10
            visible: count > 0
            model: page.viewModel ? page.viewModel.calls : null
            boundsBehavior: Flickable.StopAtBounds
            // No highlight is drawn, so none follows the current row: one that did would stretch to
            // the row's width at its own pace after every new list, drawing the window again at each
            // step for seconds.
            highlightFollowsCurrentItem: false
            // "calls-top": the list's first pixel, where a new page starts.
            header: Item { objectName: "calls-top"; width: 1; height: 0 }
            delegate: CallCard {
                width: ListView.view.width
                palette: page.palette
                recordingLabel: page.viewModel && page.viewModel.status.recordingCallID === rowId ? page.viewModel.status.recordingLabel : ""
                onClicked: page.selectedID = rowId
            }
        }

        HubPagerBar {
            id: pager
            objectName: "pager"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            palette: page.palette
            visible: shown && list.visible
            page: page.viewModel ? page.viewModel.page : 1
            pageCount: page.viewModel ? page.viewModel.pageCount : 0
            onPageWritten: next => page.viewModel.page = next
        }
    }
}
