import QtQuick
import CorvelleUI

// The recordings a reply cites, one chip each, flowing onto new rows 6 apart; a click anywhere
// on a chip opens its recording through `opened(index)`. The rows are ChipFlowLayout's.
ChipFlowLayout {
    id: chips
    required property hubPalette palette
    // { id, kind, title, dateLabel } each.
    required property var sources

    signal opened(int index)

    spacing: 6

    Repeater {
        model: chips.sources
        Rectangle {
            id: chip
            required property var modelData
            required property int index
            objectName: "source-chip-" + index
            width: Math.min(chips.width, label.implicitWidth + 20)
            height: label.implicitHeight + 10
            radius: height / 2
            color: chips.palette.cardFill
            border.width: 1
            border.color: chips.palette.cardHairline
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Open %1 in your recordings").arg(modelData.title)
            Accessible.onPressAction: chips.opened(index)

            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, chips.width - 20)
                text: chip.modelData.title + "  ·  " + chip.modelData.dateLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: chips.palette.textSecondary
                font.pointSize: GhostTheme.points(11)
                font.weight: Font.Medium
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.opened(chip.index)
            }
        }
    }
}
