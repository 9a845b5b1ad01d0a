import QtQuick
import CorvelleUI

// The strip above a hub list that narrows it to a date range: the chips "All", "Today",
// "7 days", "30 days" and "Custom", the from and to pickers with a clear button while a custom
// range is on, and the page's count text at the trailing end when it gives one. It holds no
// state: it draws `filter` and hands every tap or picked date to `filterWritten`, which the
// page writes to its model (an unchanged value included). What each tap writes is decided by
// HubBarRules.
Item {
    id: bar
    required property hubPalette palette
    property dateFilter filter
    // The page's clock: a function returning the current date, called only by "Custom" and by
    // the pickers.
    property var now: function() { return new Date() }
    // The count text, or undefined for none.
    property var countLabel: undefined
    signal filterWritten(dateFilter filter)

    readonly property bool isCustom: filter.isCustom
    // HubBarRules' pickers.
    readonly property int fromPicker: 0
    readonly property int toPicker: 1
    readonly property bool hasCount: countLabel !== undefined && countLabel !== null

    implicitWidth: chips.width + (editor.visible ? editor.width + 10 : 0) + 8 + (count.visible ? count.implicitWidth : 0)
    implicitHeight: 32

    function write(next) {
        if (next !== undefined)
            bar.filterWritten(next)
    }

    Row {
        id: leading
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space10

        // The chip row: a capsule of hairline at 6 %, outlined at 12 %.
        Rectangle {
            id: chips
            objectName: "date-chips"
            width: chipRow.implicitWidth + 6
            height: 32
            radius: height / 2
            color: Qt.rgba(bar.palette.hairline.r, bar.palette.hairline.g, bar.palette.hairline.b, 0.06)
            border.width: 1
            border.color: Qt.rgba(bar.palette.hairline.r, bar.palette.hairline.g, bar.palette.hairline.b, 0.12)

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: GhostTheme.space2
                Repeater {
                    model: HubBarRules.chipTitles()
                    HubButton {
                        id: chip
                        required property int index
                        required property string modelData
                        objectName: "chip-" + modelData
                        text: modelData
                        selected: HubBarRules.isChipSelected(index, bar.filter)
                        height: 26
                        leftPadding: GhostTheme.space12
                        rightPadding: GhostTheme.space12
                        background: NavigationPill {
                            palette: bar.palette
                            shown: chip.selected
                        }
                        contentItem: KitText {
                            text: chip.modelData
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            color: chip.selected ? bar.palette.textPrimary : bar.palette.textSecondary
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                        }
                        onClicked: bar.write(HubBarRules.chipTapped(index, bar.filter, bar.now))
                    }
                }
            }
        }

        // The custom range's editor, drawn over the same capsule; made the first time a custom
        // range is on, as most filters never are.
        KeptLoader {
            id: editor
            objectName: "date-editor"
            shown: bar.isCustom
            sourceComponent: Rectangle {
                width: editorRow.implicitWidth + 18
                height: 32
                radius: height / 2
                color: chips.color
                border.width: 1
                border.color: chips.border.color

                Row {
                    id: editorRow
                    anchors.centerIn: parent
                    spacing: GhostTheme.space6
                    HubDayPicker {
                        objectName: "from-date"
                        anchors.verticalCenter: parent.verticalCenter
                        palette: bar.palette
                        accessibleName: "From date"
                        date: bar.isCustom ? HubBarRules.pickerDate(bar.fromPicker, bar.filter, bar.now) : new Date(0)
                        onPicked: value => bar.write(HubBarRules.datePicked(bar.fromPicker, bar.filter, value, bar.now))
                    }
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.right"
                        size: GhostTheme.type9
                        weight: Font.DemiBold
                        color: bar.palette.textTertiary
                    }
                    HubDayPicker {
                        objectName: "to-date"
                        anchors.verticalCenter: parent.verticalCenter
                        palette: bar.palette
                        accessibleName: "To date"
                        date: bar.isCustom ? HubBarRules.pickerDate(bar.toPicker, bar.filter, bar.now) : new Date(0)
                        onPicked: value => bar.write(HubBarRules.datePicked(bar.toPicker, bar.filter, value, bar.now))
                    }
                    HubButton {
                        objectName: "clear-date-filter"
                        anchors.verticalCenter: parent.verticalCenter
                        accessibleName: "Clear date filter"
                        width: 20
                        height: 20
                        contentItem: SymbolGlyph {
                            symbol: "xmark.circle.fill"
                            size: GhostTheme.type12
                            horizontalAlignment: Text.AlignHCenter
                            color: bar.palette.textTertiary
                        }
                        onClicked: bar.write(HubBarRules.cleared())
                    }
                }
            }
        }
    }

    KitText {
        id: count
        objectName: "date-count"
        visible: bar.hasCount
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: bar.hasCount ? String(bar.countLabel) : ""
        textFormat: Text.PlainText
        color: bar.palette.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !bar.hasCount
    }
}
