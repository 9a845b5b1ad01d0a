import QtQuick
import CorvelleUI

// A single-line field of the recap sheet: plain text on a white rounded rectangle (faint white
// by night) with a hairline edge.
KitTextField {
    id: field
    required property hubPalette palette
    height: 30
    leftPadding: GhostTheme.space12
    rightPadding: GhostTheme.space12
    color: palette.textPrimary
    placeholderTextColor: palette.textTertiary
    selectByMouse: true
    font.pointSize: GhostTheme.type12_5
    background: Rectangle {
        radius: GhostTheme.radius8
        color: field.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: field.palette.cardHairline
    }
}
