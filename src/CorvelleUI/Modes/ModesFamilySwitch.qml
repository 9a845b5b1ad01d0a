import QtQuick
import CorvelleUI

// "Modes" / "Lenses": two segments sharing the width, the selected one on a royal capsule. One
// container for assistive technology, "Mode family", its two buttons inside.
Rectangle {
    id: control
    property hubPalette palette: HubPalettes.day
    property string family: "dictation"
    signal chosen(string family)

    implicitHeight: 26
    radius: height / 2
    antialiasing: true
    color: palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
    border.width: 1
    border.color: palette.cardHairline
    Accessible.role: Accessible.Grouping
    Accessible.name: "Mode family"

    Row {
        anchors.fill: parent
        anchors.margins: GhostTheme.space2
        spacing: GhostTheme.space2
        Repeater {
            model: [{ family: "dictation", title: "Modes" }, { family: "lenses", title: "Lenses" }]
            HubButton {
                id: segment
                required property var modelData
                readonly property bool isSelected: control.family === modelData.family
                objectName: "family-" + modelData.family
                width: (control.width - 6) / 2
                height: 22
                accessibleName: modelData.title
                selected: isSelected
                focusPolicy: Qt.TabFocus
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: segment.isSelected ? control.palette.royal : "transparent"
                }
                contentItem: KitText {
                    text: segment.modelData.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: segment.isSelected ? "white" : control.palette.textSecondary
                    font.pointSize: GhostTheme.type11_5
                    font.weight: segment.isSelected ? Font.DemiBold : Font.Medium
                }
                onClicked: control.chosen(modelData.family)
            }
        }
    }
}
