import QtQuick
import QtQuick.Controls
import CorvelleUI

// The settings' one-line field: 30 high, the placeholder shown while empty and read out as
// its name, on a rounded fill edged with the card's hairline. The caller binds its text and
// decides what Return does.
KitTextField {
    id: field
    property hubPalette colors: HubPalettes.day
    implicitHeight: 30
    leftPadding: GhostTheme.space12
    rightPadding: GhostTheme.space12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: colors.textPrimary
    placeholderTextColor: colors.textTertiary
    selectByMouse: true
    font.pointSize: GhostTheme.type12_5
    Accessible.name: placeholderText
    background: Rectangle {
        radius: GhostTheme.radius8
        color: field.colors.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: field.activeFocus ? field.colors.royal : field.colors.cardHairline
    }
}
