import QtQuick
import CorvelleUI

// The outlined capsule of a secondary button ("Cancel", "Import file…").
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string title

    accessibleName: title
    implicitHeight: 32
    leftPadding: GhostTheme.space13
    rightPadding: GhostTheme.space13
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        radius: height / 2
        antialiasing: true
        color: GhostTheme.shade(button.palette.textPrimary, 0.06)
        border.width: 1
        border.color: button.palette.cardHairline
    }
    contentItem: KitText {
        text: button.title
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        color: button.palette.textSecondary
        font.pointSize: GhostTheme.type12_5
        font.weight: Font.Medium
    }
}
