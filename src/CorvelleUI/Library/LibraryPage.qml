import QtQuick
import CorvelleUI

// The hub's library: the header with its search, the kind tabs and the week's summary, the date
// filter bar, then the list card (day sections of one page, or the state that stands in for
// them, and the pager) beside a 300-wide column of the week, privacy and tip cards. A row opens
// its recording in the detail sheet. Everything shown comes from the library's model.
Item {
    id: page
    // The library's model (LibraryViewModel).
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    readonly property alias list: list
    // The search takes the keyboard when the page opens.
    readonly property Item initialFocus: header.searchField

    objectName: "library-page"

    RowPointerState {
        id: rowPointer
    }

    HubPageHeader {
        id: header
        objectName: "library-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        palette: page.palette
        title: "Your words."
        subtitle: "Everything " + page.ghostName + " wrote for you — searchable, private."
        searchPlaceholder: "Search your words…"
        searchEditable: true
        searchText: page.model.query
        onSearchTextChanged: if (searchText !== page.model.query) page.model.query = searchText
        Connections {
            target: page.model
            function onQueryChanged() {
                if (header.searchText !== page.model.query)
                    header.searchText = page.model.query
            }
        }
    }

    Item {
        id: tabsRow
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: header.bottom
        anchors.topMargin: GhostTheme.space18
        height: 34

        Rectangle {
            id: tabPill
            objectName: "tab-pill"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: tabs.implicitWidth + 6
            height: 34
            radius: 17
            color: GhostTheme.shade(page.palette.hairline, 0.06)
            border.width: 1
            border.color: GhostTheme.shade(page.palette.hairline, 0.12)
            Row {
                id: tabs
                anchors.centerIn: parent
                spacing: GhostTheme.space2
                Repeater {
                    model: [{ title: "All", tab: "all" }, { title: "Dictations", tab: "dictations" },
                        { title: "Calls", tab: "calls" }]
                    HubButton {
                        id: tabButton
                        required property var modelData
                        objectName: "tab-" + modelData.tab
                        accessibleName: modelData.title
                        selected: page.model.tab === modelData.tab
                        height: 28
                        width: tabText.implicitWidth + 28
                        onClicked: page.model.tab = modelData.tab
                        background: Rectangle {
                            radius: GhostTheme.radius14
                            visible: tabButton.selected
                            color: page.palette.navPillFill
                            border.width: 1
                            border.color: page.palette.navPillEdge
                        }
                        contentItem: KitText {
                            id: tabText
                            text: tabButton.modelData.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: tabButton.selected ? page.palette.textPrimary : page.palette.textSecondary
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }

        KitText {
            objectName: "week-summary"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: tabPill.right
            anchors.leftMargin: GhostTheme.space12
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            text: page.model.overview.weekSummary
            textFormat: Text.PlainText
            color: page.palette.textTertiary
            font.pointSize: GhostTheme.type11_5
        }
    }

    HubDateFilterBar {
        id: filterBar
        objectName: "filter-bar"
        anchors.left: header.left
        anchors.right: header.right
        anchors.top: tabsRow.bottom
        anchors.topMargin: GhostTheme.space12
        palette: page.palette
        filter: page.model.dateFilter
        countLabel: page.model.filterCountLabel
        now: function() { return page.model.currentDate() }
        onFilterWritten: next => page.model.dateFilter = next
    }

    Item {
        id: listColumn
        objectName: "list-column"
        anchors.left: header.left
        anchors.right: sideColumn.left
        anchors.rightMargin: GhostTheme.space16
        anchors.top: filterBar.bottom
        anchors.topMargin: GhostTheme.space12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: GhostTheme.space24

        HubCardBackground {
            anchors.fill: parent
            palette: page.palette
            radius: GhostTheme.radius20
        }

        // The calls placeholder: the Calls tab lists nothing here.
        Column {
            objectName: "calls-placeholder"
            visible: page.model.tab === "calls"
            anchors.centerIn: listArea
            width: Math.min(listArea.width - 40, 360)
            spacing: GhostTheme.space10
            ZibGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 34
                height: 38
            }
            KitText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Calls land here soon — record & recap without a bot."
                textFormat: Text.PlainText
                color: page.palette.textSecondary
                font.pointSize: GhostTheme.type13
            }
        }

        Item {
            id: listArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: pagerArea.visible ? pagerArea.top : parent.bottom

            ListView {
                id: list
                objectName: "library-list"
                anchors.fill: parent
                anchors.leftMargin: GhostTheme.space18
                anchors.rightMargin: GhostTheme.space18
                topMargin: GhostTheme.space8
                bottomMargin: GhostTheme.space8
                clip: true
                cacheBuffer: 0
                visible: page.model.tab !== "calls" && count > 0
                model: page.model.rows
                boundsBehavior: Flickable.StopAtBounds
                // No highlight is drawn, so none follows the current row: one that did would stretch to
                // the row's width at its own pace after every new list, drawing the window again at each
                // step for seconds.
                highlightFollowsCurrentItem: false
                // Whether the list shows its top: a new recording arriving there then comes into
                // view instead of being put above it; scrolled down, the rows stay where they are.
                property bool followsTop: true
                onMovementEnded: followsTop = atYBeginning
                // A row that opens its section draws the section's title itself, from its own
                // page's rows: a new page gives the rows on show other recordings, and the
                // list's own section headers would keep the old page's titles.
                delegate: LibraryRow {
                    required property bool opensSection
                    firstInSection: opensSection
                    palette: page.palette
                    library: page.model
                    pointer: rowPointer
                }
            }

            HubFilterEmptyState {
                objectName: "filter-empty-state"
                anchors.fill: parent
                visible: page.model.tab !== "calls" && list.count === 0 && page.model.filteredCount === 0
                    && page.model.scopedCount > 0
                palette: page.palette
                onClear: function() { page.model.dateFilter = HubBarRules.cleared() }
            }

            Column {
                objectName: "empty-state"
                anchors.centerIn: parent
                visible: page.model.tab !== "calls" && list.count === 0 && page.model.scopedCount === 0
                    && !page.model.loading
                spacing: GhostTheme.space8
                KitText {
                    objectName: "empty-title"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.model.query.length === 0 ? "Nothing here yet." : "No matches."
                    textFormat: Text.PlainText
                    color: page.palette.textPrimary
                    font.pointSize: GhostTheme.type15
                    font.weight: Font.DemiBold
                }
                KitText {
                    objectName: "empty-hint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.model.query.length === 0 ? page.model.overview.emptyHint
                                                        : "Try fewer words — search matches whole terms."
                    textFormat: Text.PlainText
                    color: page.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                }
            }
        }

        Item {
            id: pagerArea
            objectName: "pager-area"
            visible: page.model.pageCount >= 2 && page.model.tab !== "calls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: pager.implicitHeight + 21
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: GhostTheme.shade(page.palette.hairline, 0.08)
            }
            HubPagerBar {
                id: pager
                objectName: "pager"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                palette: page.palette
                page: page.model.page
                pageCount: page.model.pageCount
                onPageWritten: next => page.model.page = next
            }
        }
    }

    // A new page starts at the top of the list, and a list that showed its top shows it again
    // after a reload (rows may have arrived above it while the window was hidden).
    property int shownPage: 1
    Connections {
        target: page.model
        function onPageShown() {
            if (page.model.page !== page.shownPage) {
                page.shownPage = page.model.page
                list.followsTop = true
            }
            if (list.followsTop)
                list.positionViewAtBeginning()
        }
    }
    Connections {
        target: page.model.rows
        function onRowsInserted(parent, first, last) {
            if (first === 0 && list.followsTop)
                Qt.callLater(list.positionViewAtBeginning)
        }
    }

    Column {
        id: sideColumn
        objectName: "side-column"
        anchors.right: header.right
        anchors.top: listColumn.top
        width: 300
        spacing: GhostTheme.space16

        Item {
            objectName: "week-card"
            width: parent.width
            height: weekColumn.implicitHeight + 36
            HubCardBackground {
                anchors.fill: parent
                palette: page.palette
                radius: GhostTheme.radius20
            }
            Column {
                id: weekColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: GhostTheme.space18
                spacing: GhostTheme.space6
                KitText {
                    text: "THIS WEEK"
                    textFormat: Text.PlainText
                    color: page.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                }
                Row {
                    spacing: GhostTheme.space6
                    KitText {
                        id: weekWords
                        objectName: "week-words"
                        text: Number(page.model.overview.weekWords).toLocaleString(Qt.locale("en_US"), "f", 0)
                        textFormat: Text.PlainText
                        color: page.palette.textHero
                        font.pointSize: GhostTheme.type30
                        font.weight: Font.Black
                        font.letterSpacing: -1
                    }
                    KitText {
                        anchors.baseline: weekWords.baseline
                        text: "words"
                        textFormat: Text.PlainText
                        color: page.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                    }
                }
                Item {
                    width: parent.width
                    height: 13
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: GhostTheme.shade(page.palette.hairline, page.palette.isDark ? 0.10 : 0.08)
                    }
                }
                KitText {
                    objectName: "week-stats"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: page.model.overview.weekDictations + " dictations · " + page.model.overview.weekCalls + " calls · "
                        + page.model.overview.weekSavedLabel + " saved"
                    textFormat: Text.PlainText
                    color: page.palette.textSecondary
                    font.pointSize: GhostTheme.type11_5
                }
            }
        }

        Repeater {
            model: [
                { name: "privacy-card", symbol: "lock.fill", title: "Private by design" },
                { name: "tip-card", symbol: "lightbulb.fill", title: "Tip" },
            ]
            Item {
                id: card
                required property var modelData
                objectName: modelData.name
                readonly property string body: modelData.name === "privacy-card"
                    ? page.model.overview.privacyBody(page.ghostName)
                    : "Search matches whole words — try “quarterly” instead of “quart”."
                width: sideColumn.width
                height: Math.max(cardBody.implicitHeight, 22) + 32
                HubCardBackground {
                    anchors.fill: parent
                    palette: page.palette
                    radius: GhostTheme.radius20
                }
                Rectangle {
                    x: 16
                    y: 16
                    width: 22
                    height: 22
                    radius: GhostTheme.radius11
                    color: GhostTheme.shade(page.palette.accent, page.palette.isDark ? 0.20 : 0.16)
                    SymbolGlyph {
                        anchors.centerIn: parent
                        symbol: card.modelData.symbol
                        size: GhostTheme.type12
                        color: page.palette.accentBright
                    }
                }
                Column {
                    id: cardBody
                    x: 48
                    y: 16
                    width: parent.width - 64
                    spacing: GhostTheme.space3
                    KitText {
                        text: card.modelData.title
                        textFormat: Text.PlainText
                        color: page.palette.textPrimary
                        font.pointSize: GhostTheme.type12_5
                        font.weight: Font.DemiBold
                    }
                    KitText {
                        objectName: card.modelData.name + "-body"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: card.body
                        textFormat: Text.PlainText
                        color: page.palette.textSecondary
                        font.pointSize: GhostTheme.type11
                    }
                }
            }
        }
    }

    // The detail sheet, made the first time a recording is opened and kept from then on: a page
    // that is only browsed never builds it.
    Loader {
        id: sheetLoader
        readonly property bool wanted: page.model !== null && page.model.sheet.hasSelection
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        sourceComponent: Component {
            Item {
                LibraryDetailSheet {
                    library: page.model
                    palette: page.palette
                }
            }
        }
    }
}
