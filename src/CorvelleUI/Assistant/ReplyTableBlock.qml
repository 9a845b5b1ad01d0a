import QtQuick
import QtQuick.Layouts
import CorvelleUI

// A table: a grid of cells in a rounded frame that scrolls sideways when it is wider than the
// reply. Cell texts wrap at 220 px, padded 8 px at the sides and 6 px above and below; headers sit
// on the glass plate, and a hairline runs along the top of every body cell. Each body row is read
// as "Row N".
Rectangle {
    id: table
    property hubPalette palette: HubPalettes.day
    property var headers: []
    property var cells: []
    property LinkOpener opener: null
    readonly property int columnCount: Math.max(headers.length, 1)
    readonly property int rowCount: Math.floor(cells.length / columnCount) - 1

    objectName: "reply-table"
    implicitHeight: grid.implicitHeight
    radius: GhostTheme.radius10
    antialiasing: true
    clip: true
    color: GhostTheme.shade(palette.cardFill, palette.isDark ? 0.4 : 0.55)
    border.width: 1
    border.color: GhostTheme.shade(palette.hairline, 0.14)

    Flickable {
        id: scroller
        objectName: "reply-table-scroller"
        anchors.fill: parent
        contentWidth: grid.implicitWidth
        contentHeight: grid.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width

        GridLayout {
            id: grid
            columns: table.columnCount
            rowSpacing: 0
            columnSpacing: 0

            Repeater {
                id: cellRepeater
                model: table.cells
                delegate: Item {
                    id: cell
                    required property var modelData
                    readonly property bool header: modelData.row < 0
                    objectName: header ? "reply-table-header" : "reply-table-cell"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                    implicitWidth: cellText.implicitWidth + 16
                    implicitHeight: cellText.implicitHeight + 12

                    Rectangle {
                        anchors.fill: parent
                        visible: cell.header
                        color: GhostTheme.shade(table.palette.glassPlate, table.palette.glassPlateOpacity)
                    }
                    Rectangle {
                        objectName: "reply-table-rule"
                        visible: !cell.header
                        width: parent.width
                        height: 1
                        color: GhostTheme.shade(table.palette.hairline, 0.14)
                    }
                    ZibboStyledText {
                        id: cellText
                        objectName: "reply-table-text"
                        x: 8
                        y: 6
                        maximumWidth: 220
                        text: cell.modelData.text
                        color: cell.header ? table.palette.textPrimary : table.palette.textBody
                        linkColor: table.palette.accent
                        pixelSize: 12.5
                        weight: cell.header ? Font.DemiBold : Font.Normal
                        opener: table.opener
                        Accessible.ignored: true
                    }
                }
            }
        }

        // The body rows as assistive technology reads them: "Row 1", "Row 2", … with their cells.
        Repeater {
            model: table.rowCount
            delegate: Item {
                required property int index
                readonly property Item firstCell: cellRepeater.count > 0 ? cellRepeater.itemAt((index + 1) * table.columnCount) : null
                objectName: "reply-table-row"
                y: firstCell ? firstCell.y : 0
                width: grid.width
                height: firstCell ? firstCell.height : 0
                Accessible.role: Accessible.Row
                Accessible.name: "Row " + (index + 1)
                Accessible.description: table.cells.slice((index + 1) * table.columnCount,
                    (index + 2) * table.columnCount).map(c => c.text).join(", ")
            }
        }
    }
}
