import QtQuick
import CorvelleUI

// The page strip under a paged hub list: a previous arrow, the page numbers with gaps, a next
// arrow. It draws nothing below two pages. It holds no state: it draws `page` of `pageCount`
// and hands each move to `pageWritten`, only when the page differs (HubBarRules decides).
Item {
    id: bar
    required property hubPalette palette
    property int page: 1
    property int pageCount: 0
    signal pageWritten(int page)

    readonly property bool shown: pageCount >= 2
    visible: shown
    implicitWidth: shown ? strip.implicitWidth : 0
    implicitHeight: shown ? 26 : 0

    Accessible.role: Accessible.Grouping
    Accessible.name: shown ? HubBarRules.pagerLabel(bar.page, bar.pageCount) : ""

    function moveTo(requested) {
        const target = HubBarRules.pagerTarget(requested, bar.page, bar.pageCount)
        if (target > 0)
            bar.pageWritten(target)
    }

    Row {
        id: strip
        objectName: "pager-strip"
        anchors.centerIn: parent
        spacing: GhostTheme.space4

        HubPagerArrow {
            objectName: "previous-page"
            palette: bar.palette
            symbol: "chevron.left"
            enabled: bar.page > 1
            onClicked: bar.moveTo(bar.page - 1)
        }
        Repeater {
            model: bar.shown ? HubBarRules.pagerCells(bar.page, bar.pageCount) : []
            Item {
                id: cell
                required property var modelData
                width: modelData.isEllipsis ? Math.max(20, gap.implicitWidth) : number.width
                height: 26
                KitText {
                    id: gap
                    visible: cell.modelData.isEllipsis
                    anchors.centerIn: parent
                    text: "\u2026"
                    textFormat: Text.PlainText
                    color: bar.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                HubButton {
                    id: number
                    objectName: "page-" + cell.modelData.number
                    visible: !cell.modelData.isEllipsis
                    enabled: visible
                    width: Math.max(26, label.implicitWidth + 12)
                    height: 26
                    accessibleName: cell.modelData.label
                    selected: cell.modelData.isCurrent
                    background: Rectangle {
                        visible: number.selected
                        radius: height / 2
                        color: Qt.rgba(bar.palette.accent.r, bar.palette.accent.g, bar.palette.accent.b,
                                       bar.palette.isDark ? 0.28 : 0.16)
                        // The inner 1-point edge of navPillEdge, whole along the upper half and at
                        // half strength below: Qt Quick strokes no gradients, so the fade to clear
                        // is drawn in two steps.
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: "transparent"
                            border.width: 1
                            border.color: bar.palette.navPillEdge
                            opacity: 0.5
                        }
                        Item {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            height: parent.height / 2
                            clip: true
                            Rectangle {
                                width: parent.width
                                height: parent.height * 2
                                radius: height / 2
                                color: "transparent"
                                border.width: 1
                                border.color: bar.palette.navPillEdge
                                opacity: 0.5
                            }
                        }
                    }
                    contentItem: KitText {
                        id: label
                        text: cell.modelData.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: number.selected ? bar.palette.accentBright : bar.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        font.weight: number.selected ? Font.DemiBold : Font.Medium
                    }
                    onClicked: bar.moveTo(cell.modelData.number)
                }
            }
        }
        HubPagerArrow {
            objectName: "next-page"
            palette: bar.palette
            symbol: "chevron.right"
            enabled: bar.page < bar.pageCount
            onClicked: bar.moveTo(bar.page + 1)
        }
    }
}
