import QtQuick
import CorvelleUI

// The appearance choice: three segments ("Auto", "Day", "Night") on a capsule track, the one
// chosen on a royal capsule. A click on a segment chooses it, also when it is already chosen.
// For assistive technology one group named "Appearance" holding the three segments.
Item {
    id: choice
    property hubPalette palette: HubPalettes.day
    // Each a map of `value` and `label`.
    property var options: []
    property string selected
    signal chosen(string value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4
    Accessible.role: Accessible.Grouping
    Accessible.name: "Appearance"

    Rectangle {
        objectName: "appearance-track"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: choice.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0.16, 0.17, 0.25, 0.05)
        border.width: 1
        border.color: choice.palette.cardHairline
    }
    Row {
        id: segments
        x: 2
        y: 2
        spacing: GhostTheme.space2
        Repeater {
            model: choice.options
            HubButton {
                id: segment
                required property var modelData
                objectName: "appearance-" + modelData.value
                height: 22
                leftPadding: GhostTheme.space14
                rightPadding: GhostTheme.space14
                text: modelData.label
                accessibleName: modelData.label
                selected: choice.selected === modelData.value
                onClicked: choice.chosen(modelData.value)
                background: Rectangle {
                    visible: segment.selected
                    radius: height / 2
                    antialiasing: true
                    color: choice.palette.royal
                }
                contentItem: KitText {
                    text: segment.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: segment.selected ? "white" : choice.palette.textSecondary
                    font.pointSize: GhostTheme.type11_5
                    font.weight: segment.selected ? Font.DemiBold : Font.Medium
                    Accessible.ignored: true
                }
            }
        }
    }
}
