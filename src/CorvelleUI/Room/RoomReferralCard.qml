import QtQuick
import CorvelleUI

// The guest room's teaser: its caption, "Three beds, waiting.", three empty beds and the line
// on invites. No click; one element for assistive technology.
KitCard {
    id: card
    readonly property real mattress: palette.isDark ? 0.04 : 0.03
    readonly property real outline: palette.isDark ? 0.22 : 0.18
    readonly property real pillow: palette.isDark ? 0.16 : 0.12
    Accessible.role: Accessible.StaticText
    Accessible.name: "Three beds, waiting. Invites open when adoption papers arrive — soon."

    function hairline(opacity) {
        return Qt.rgba(palette.hairline.r, palette.hairline.g, palette.hairline.b, opacity)
    }

    spacing: GhostTheme.space10
    RoomCardCaption { palette: card.palette; text: "THE GUEST ROOM" }
    KitText {
        text: "Three beds, waiting."
        textFormat: Text.PlainText
        color: card.palette.textPrimary
        font.pointSize: GhostTheme.type14
        font.weight: Font.DemiBold
        font.letterSpacing: -0.2
        Accessible.ignored: true
    }
    Row {
        topPadding: GhostTheme.space2
        bottomPadding: GhostTheme.space2
        spacing: GhostTheme.space10
        Repeater {
            model: 3
            Item {
                objectName: "guest-bed"
                width: 52
                height: 34
                Rectangle {
                    objectName: "bed-mattress"
                    anchors.fill: parent
                    radius: GhostTheme.radius7
                    color: card.hairline(card.mattress)
                    antialiasing: true
                }
                Canvas {
                    anchors.fill: parent
                    antialiasing: true
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.setLineDash([4 / 1.2, 3 / 1.2])
                        ctx.lineWidth = 1.2
                        ctx.strokeStyle = card.hairline(card.outline)
                        ctx.beginPath()
                        ctx.roundedRect(0.6, 0.6, width - 1.2, height - 1.2, 6.4, 6.4)
                        ctx.stroke()
                    }
                }
                Rectangle {
                    objectName: "bed-pillow"
                    x: 6
                    y: 6
                    width: 14
                    height: 7
                    radius: GhostTheme.radius3_5
                    color: card.hairline(card.pillow)
                    antialiasing: true
                }
            }
        }
    }
    KitText {
        width: parent.width
        text: "Invites open when adoption papers arrive — soon."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: card.palette.textSecondary
        font.pointSize: GhostTheme.type11_5
        Accessible.ignored: true
    }
}
