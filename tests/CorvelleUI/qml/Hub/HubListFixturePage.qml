import QtQuick
import CorvelleUI

// A test-only hub list page built as the list pages are: the date filter bar above the rows,
// the rows of a HubListModel (numbered pages under a pager bar, or a list that grows as it
// scrolls), and the empty state when the filter leaves nothing.
Rectangle {
    id: page
    required property QtObject model
    property hubPalette palette: HubPalettes.day
    readonly property alias list: list

    color: palette.pageWash

    HubDateFilterBar {
        id: filterBar
        objectName: "filter-bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 28
        palette: page.palette
        filter: page.model.filter
        countLabel: page.model.countLabel
        now: function() { return page.model.now }
        onFilterWritten: next => page.model.writeFilter(next)
    }

    ListView {
        id: list
        objectName: "rows"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: filterBar.bottom
        anchors.bottom: pager.top
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 14
        anchors.bottomMargin: 10
        clip: true
        model: page.model.rows
        visible: count > 0
        delegate: HubButton {
            id: row
            required property string rowId
            required property string title
            required property string when
            required property bool isCall
            width: ListView.view.width
            height: 44
            accessibleName: title
            background: Rectangle {
                color: row.hovered ? page.palette.cardFill : "transparent"
                radius: 10
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: page.palette.cardHairline
                }
            }
            contentItem: Item {
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    textFormat: Text.PlainText
                    color: page.palette.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(13)
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: (row.isCall ? "Call · " : "") + row.when
                    textFormat: Text.PlainText
                    color: page.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                }
            }
        }
    }

    HubFilterEmptyState {
        objectName: "empty-state"
        anchors.fill: list
        visible: list.count === 0 && !page.model.loading && page.model.filter.isFiltering
        palette: page.palette
        onClear: function() { page.model.writeFilter(HubBarRules.cleared()) }
    }

    HubPagerBar {
        id: pager
        objectName: "pager"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: visible ? 18 : 0
        palette: page.palette
        visible: page.model.numbered && shown
        page: page.model.page
        pageCount: page.model.numbered ? page.model.pageCount : 0
        onPageWritten: next => page.model.writePage(next)
    }
}
