import QtQuick
import CorvelleUI

// A read-only text on the pane's card background: the stored text, or a placeholder sentence in
// the secondary colour when it is empty (no characters at all: blanks are text).
Rectangle {
    id: card
    property hubPalette palette: HubPalettes.day
    property string content
    property string placeholder
    readonly property bool showsPlaceholder: content.length === 0

    implicitHeight: label.implicitHeight + 28
    radius: GhostTheme.radius12
    antialiasing: true
    color: GhostTheme.shade(palette.textPrimary, palette.isDark ? 0.05 : 0.035)
    border.width: 1
    border.color: palette.cardHairline

    KitText {
        id: label
        objectName: "text-card-text"
        x: 14
        y: 14
        width: card.width - 28
        text: card.showsPlaceholder ? card.placeholder : card.content
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(GhostTheme.type13 * 1.33) + 4
        color: card.showsPlaceholder ? card.palette.textSecondary : card.palette.textBody
        font.pointSize: GhostTheme.type13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
