import QtQuick
import CorvelleUI

// One field of an editor framed on its own card, under its caption (passed upper-cased),
// which assistive technology reads as a heading.
Rectangle {
    id: card
    property hubPalette colors: HubPalettes.day
    property string caption
    default property alias content: body.data
    width: parent ? parent.width : 0
    height: column.implicitHeight + 24
    radius: GhostTheme.radius10
    color: colors.isDark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.55)
    border.width: 1
    border.color: colors.cardHairline

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: GhostTheme.space10
        KitText {
            text: card.caption
            textFormat: Text.PlainText
            color: card.colors.textSecondary
            font.pointSize: GhostTheme.type10
            font.weight: Font.DemiBold
            font.letterSpacing: 1.4
            Accessible.role: Accessible.Heading
            Accessible.name: card.caption
        }
        Column {
            id: body
            width: parent.width
            spacing: GhostTheme.space8
        }
    }
}
