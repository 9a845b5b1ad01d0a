import QtQuick
import CorvelleUI

// The weekly recap card as it leaves the application: this week's words, the sentence of how
// long the companion wrote, the week's bars, the companion in its glow with its signature, and
// the footer saying it holds figures only. Always the night palette, 720 × 420, never animated;
// drawn offscreen by RecapSharing. The signature is in the script face Z003, else the serif
// italic.
Item {
    id: card
    property hubPalette p: HubPalettes.night
    property int weekWords: 0
    property string wroteDuration: "0m"
    property var weekBars: [0, 0, 0, 0, 0, 0, 0]
    property string ghostName: "Zib"
    // Listed as "Z003" or, beside another foundry's copy, "Z003 [urw]".
    readonly property string signatureFace: Qt.fontFamilies().some(f => f === "Z003" || f.startsWith("Z003 ["))
        ? "Z003" : "serif"

    width: 720
    height: 420

    AuroraBackground {
        anchors.fill: parent
        palette: card.p
        reduceMotionOverride: true
    }

    Item {
        id: plateCard
        anchors.centerIn: parent
        width: 640
        height: 340

        // The plate's shadow, as soft rings below it.
        Repeater {
            model: 9
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 2
                x: -spread
                y: 20 - spread
                width: plateCard.width + 2 * spread
                height: plateCard.height + 2 * spread
                radius: 24 + spread
                color: card.p.glassShadow
                opacity: card.p.glassShadowOpacity / 12
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius24
            color: GhostTheme.shade(card.p.glassPlate, card.p.glassPlateOpacity)
        }
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius24
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.16) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.08) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius24
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0.4)
        }

        Column {
            x: 30
            y: 30
            spacing: 0
            KitText {
                text: "WEEKLY RECAP"
                textFormat: Text.PlainText
                color: card.p.textSecondary
                font.pointSize: GhostTheme.type12
                font.weight: Font.DemiBold
                font.letterSpacing: 1.8
            }
            Item { width: 1; height: 14 }
            Row {
                spacing: GhostTheme.space10
                KitText {
                    id: words
                    objectName: "recap-card-words"
                    text: card.groupedNumber(card.weekWords)
                    textFormat: Text.PlainText
                    color: card.p.textHero
                    font.pointSize: GhostTheme.points(64)
                    font.weight: Font.Black
                    font.letterSpacing: -1.4
                }
                KitText {
                    anchors.baseline: words.baseline
                    text: "words"
                    textFormat: Text.PlainText
                    color: card.p.textSecondary
                    font.pointSize: GhostTheme.type18
                    font.weight: Font.Medium
                }
            }
            Item { width: 1; height: 8 }
            Row {
                KitText {
                    text: card.ghostName + " wrote "
                    textFormat: Text.PlainText
                    color: card.p.textBody
                    font.pointSize: GhostTheme.type16
                }
                KitText {
                    text: card.wroteDuration
                    textFormat: Text.PlainText
                    color: card.p.textHero
                    font.pointSize: GhostTheme.type16
                    font.weight: Font.DemiBold
                }
                KitText {
                    text: " for you this week."
                    textFormat: Text.PlainText
                    color: card.p.textBody
                    font.pointSize: GhostTheme.type16
                }
            }
            Item { width: 1; height: 24 }
            Item {
                width: bars.width
                height: bars.height
                WeekBarsView {
                    id: bars
                    palette: card.p
                    bars: card.weekBars
                    transformOrigin: Item.TopLeft
                    scale: 1.3
                }
            }
        }

        // The companion in its glow.
        Item {
            x: 360
            y: 36
            width: 250
            height: 168
            RadialGlowPainter {
                anchors.centerIn: parent
                width: 168
                height: 168
                color: GhostTheme.shade(card.p.zibGlow, card.p.zibGlowOpacity)
            }
            ZibGlyph {
                anchors.centerIn: parent
                width: 86
                height: 100
                marble: true
            }
        }
        Text {
            objectName: "recap-card-signature"
            x: 372
            y: 196
            width: 250
            horizontalAlignment: Text.AlignHCenter
            text: "— " + card.ghostName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: card.p.signature
            font.family: card.signatureFace
            font.italic: card.signatureFace !== "Z003"
            font.pointSize: GhostTheme.type26
        }

        // The footer band over the card's bottom edge.
        Column {
            anchors.bottom: parent.bottom
            width: parent.width
            Rectangle {
                width: parent.width
                height: 1
                color: GhostTheme.shade(card.p.hairline, 0.18)
            }
            Item {
                width: parent.width
                height: 48
                Row {
                    x: 30
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: GhostTheme.glyph("lock.fill")
                        font.family: GhostTheme.symbolFontFamily
                        font.pointSize: GhostTheme.type11
                        color: card.p.textSecondary
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Stats only — never your words."
                        textFormat: Text.PlainText
                        color: card.p.textSecondary
                        font.pointSize: GhostTheme.type12
                    }
                }
                KitText {
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Made with voxlet"
                    textFormat: Text.PlainText
                    color: card.p.textTertiary
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.Medium
                    font.letterSpacing: 0.8
                }
            }
        }
    }

    // Thousands separators in American English.
    function groupedNumber(value) {
        return Number(value).toLocaleString(Qt.locale("en_US"), "f", 0)
    }
}
