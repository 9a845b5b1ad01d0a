import QtQuick
import CorvelleUI

// The six meeting-type colours as round swatches; the chosen one ringed in white.
Row {
    id: swatches
    property hubPalette colors: HubPalettes.day
    property string selected
    readonly property var tokens: ["royal", "plum", "gold", "teal", "rose", "sage"]
    signal chosen(string token)
    spacing: GhostTheme.space8
    Repeater {
        model: swatches.tokens
        HubButton {
            id: swatch
            required property string modelData
            readonly property bool isSelected: swatches.selected === modelData
            objectName: "channel-color-" + modelData
            width: 22
            height: 22
            accessibleName: "Color " + modelData
            selected: isSelected
            onClicked: swatches.chosen(modelData)
            background: Rectangle {
                radius: GhostTheme.radius11
                color: swatches.colors.meetingTypeColor(swatch.modelData)
                border.width: swatch.isSelected ? 2 : 1
                border.color: swatch.isSelected ? "white" : swatches.colors.cardHairline
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: width / 2
                    color: "transparent"
                    border.width: swatch.activeFocus ? 1 : 0
                    border.color: swatches.colors.royal
                }
            }
            contentItem: Item { }
        }
    }
}
