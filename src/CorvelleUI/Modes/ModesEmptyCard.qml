import QtQuick
import CorvelleUI

// In place of the user's modes while there are none: the companion's glyph with its outline,
// "No modes of your own yet" and how to get one.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    implicitHeight: box.height + 6

    Rectangle {
        id: box
        objectName: "modes-empty-card"
        x: 2
        y: 6
        width: card.width - 4
        height: column.implicitHeight + 36
        radius: GhostTheme.radius12
        antialiasing: true
        color: GhostTheme.shade(card.palette.textPrimary, 0.03)
        border.width: 1
        border.color: card.palette.cardHairline

        Column {
            id: column
            x: 10
            y: 18
            width: box.width - 20
            spacing: GhostTheme.space8
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 26
                height: 29
                opacity: 0.9
                ZibGlyphBody {
                    anchors.fill: parent
                    anchors.topMargin: GhostTheme.space1
                    anchors.bottomMargin: -1
                    fill: card.palette.zibShadow
                }
                ZibGlyph {
                    anchors.fill: parent
                }
                ZibGlyphBody {
                    anchors.fill: parent
                    fill: "transparent"
                    stroke: card.palette.zibOutline
                    strokeWidth: 0.5
                }
            }
            KitText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "No modes of your own yet"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.palette.textSecondary
                font.pointSize: GhostTheme.type12
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KitText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Duplicate a built-in to make it yours."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
