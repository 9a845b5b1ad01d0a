import QtQuick
import CorvelleUI

// Member chips in rows of three, by count alone: a row keeps its three chips whatever their
// widths, and each chip is given at most a third of the row (less the gaps), so none falls off
// the row. `rows` is the model's rows of chip records; `chip` builds one from `modelData` and
// `maximumWidth`.
Column {
    id: flow
    property var rows: []
    property Component chip: null
    readonly property real chipWidth: Math.max(0, (width - 12) / 3)

    spacing: GhostTheme.space6
    Accessible.role: Accessible.Grouping
    Accessible.name: "Attendees"

    Repeater {
        model: flow.rows
        delegate: Row {
            id: chipRow
            required property var modelData
            required property int index
            objectName: "flow-chips-row-" + index
            spacing: GhostTheme.space6
            Repeater {
                model: chipRow.modelData
                delegate: Loader {
                    required property var modelData
                    readonly property real maximumWidth: flow.chipWidth
                    sourceComponent: flow.chip
                }
            }
        }
    }
}
