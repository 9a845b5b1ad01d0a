import QtQuick
import CorvelleUI

// One chip of the Calls tab's type filter: a type's dot and name, or "All"; royal with a white
// semibold title while it is the chosen one, a soft neutral capsule otherwise. Read as
// "Filter: " and its title, checked while chosen.
HubButton {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string title
    property bool showsDot: false
    property color dotColor: palette.royal

    height: 24
    leftPadding: GhostTheme.space10
    rightPadding: GhostTheme.space10
    accessibleName: "Filter: " + title
    // Read as checked while chosen; a click asks for the choice and the model decides it.
    checkable: true
    checked: chip.selected
    onToggled: chip.checked = Qt.binding(function() { return chip.selected })

    background: Rectangle {
        radius: height / 2
        antialiasing: true
        color: chip.selected ? chip.palette.royal
            : chip.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
        border.width: 1
        border.color: chip.selected ? "transparent" : chip.palette.cardHairline
    }
    contentItem: Row {
        spacing: GhostTheme.space4
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.showsDot
            width: 7
            height: 7
            radius: GhostTheme.radius3_5
            color: chip.dotColor
        }
        KitText {
            objectName: "chip-title"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: chip.selected ? "white" : chip.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: chip.selected ? Font.DemiBold : Font.Medium
        }
    }
}
