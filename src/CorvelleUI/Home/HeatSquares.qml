import QtQuick
import CorvelleUI

// Daily values as a grid of rounded squares whose colour deepens with the value: rows of
// `columns`, `leadingEmpty` clear squares first so the first day falls under its weekday, a
// ring around the `highlight` day and, on request, the weekday letters under the columns. It
// holds no state and only draws what HeatGrid decides. One accessible element, read as
// `accessibilitySummary` or "Words per day: …".
Item {
    id: heat
    required property var values
    required property int columns
    required property hubPalette palette
    property real square: 12
    property real gap: 3
    // A day's index into `values`, or undefined for no ring.
    property var highlight: undefined
    property int leadingEmpty: 0
    property bool weekdayLetters: false
    // Undefined for the default description.
    property var accessibilitySummary: undefined

    implicitWidth: stack.implicitWidth
    implicitHeight: stack.implicitHeight
    Accessible.role: Accessible.Graphic
    Accessible.name: grid.label

    HeatGrid {
        id: grid
        values: heat.values
        columns: heat.columns
        leadingEmpty: heat.leadingEmpty
        highlight: heat.highlight
        rampLength: heat.palette.heatRamp.length
        accessibilitySummary: heat.accessibilitySummary
    }

    Column {
        id: stack
        spacing: heat.gap * 0.7

        Repeater {
            model: grid.rows
            Row {
                id: gridRow
                required property int index
                spacing: heat.gap

                Repeater {
                    model: grid.drawnColumns
                    Item {
                        id: cellItem
                        required property int index
                        readonly property var cell: grid.cells[gridRow.index * grid.drawnColumns + index]
                        objectName: "heat-square-" + (gridRow.index * grid.drawnColumns + index)
                        width: heat.square
                        height: heat.square

                        Rectangle {
                            objectName: "heat-fill"
                            anchors.fill: parent
                            visible: cellItem.cell.colorIndex >= 0
                            radius: heat.square * 0.27
                            antialiasing: true
                            color: cellItem.cell.colorIndex >= 0 ? heat.palette.heatRamp[cellItem.cell.colorIndex]
                                                                 : "transparent"
                            border.width: 1
                            border.color: Qt.rgba(heat.palette.hairline.r, heat.palette.hairline.g,
                                                  heat.palette.hairline.b, 0.08)
                        }
                        Rectangle {
                            objectName: "heat-ring"
                            visible: cellItem.cell.ring
                            anchors.centerIn: parent
                            width: heat.square * 1.28
                            height: heat.square * 1.28
                            radius: heat.square * 0.36
                            antialiasing: true
                            color: "transparent"
                            border.width: 1.5
                            border.color: heat.palette.royal
                        }
                    }
                }
            }
        }

        Row {
            objectName: "heat-letters"
            visible: heat.weekdayLetters
            spacing: heat.gap

            Repeater {
                model: heat.weekdayLetters ? grid.letters : []
                Text {
                    required property string modelData
                    width: heat.square
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: modelData
                    font.pointSize: GhostTheme.type9
                    font.weight: Font.Medium
                    color: heat.palette.textTertiary
                    Accessible.ignored: true
                }
            }
        }
    }
}
