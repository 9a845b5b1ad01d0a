import QtQuick
import CorvelleUI

// The gate's capsule buttons, 30 high: primary (white on royal) or outlined (on white, or white
// at 6 % by night, with a hairline border).
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property bool primary: false
    property string title
    property color titleColor: palette.textPrimary

    height: 30
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: height / 2
        antialiasing: true
        color: button.primary ? button.palette.royal : (button.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white")
        border.width: button.primary ? 0 : 1
        border.color: button.palette.cardHairline
    }
    contentItem: KitText {
        text: button.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.primary ? "white" : button.titleColor
        font.pointSize: GhostTheme.type12_5
        font.weight: button.primary ? Font.DemiBold : Font.Medium
    }
}
