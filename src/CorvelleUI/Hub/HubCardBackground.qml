import QtQuick
import CorvelleUI

// The hub's card surface behind a card's content: a rounded rectangle of `radius` filled with
// the palette's cardFill, its 1 px border inside the edge in cardHairline, and the card's soft
// shadow (cardShadow, 10 px, 4 px down) where the window has per-pixel alpha (`shadowed`);
// without it, an opaque square of the fill under the card.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property real radius: 15
    property bool shadowed: true
    readonly property int shadowRadius: 10
    readonly property real shadowY: 4

    // The shadow's blur as stacked rings of low alpha, offset downwards. Each ring is drawn as a
    // border that reaches a pixel under the card's bottom edge and no further in: the opaque
    // card hides everything inside it, and the renderer, in software most of all, need not
    // blend ten layers over the whole card for each frame.
    Repeater {
        model: card.shadowed ? card.shadowRadius : 0
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: card.shadowY - spread
            width: card.width + 2 * spread
            height: card.height + 2 * spread
            radius: card.radius + spread
            color: "transparent"
            border.width: spread + card.shadowY + 1
            border.color: Qt.rgba(card.palette.cardShadow.r, card.palette.cardShadow.g, card.palette.cardShadow.b, 1)
            opacity: card.palette.cardShadow.a / card.shadowRadius * 1.1
            antialiasing: true
        }
    }
    // Without per-pixel alpha (no compositor) the window's shape cuts the outline, and a pixel
    // the card leaves partly transparent (its smoothed edge, its border) would show dark: the
    // card sits on an opaque square of its fill there, whose corners the shape takes off.
    Rectangle {
        objectName: "card-backing"
        anchors.fill: parent
        visible: !card.shadowed
        color: Qt.rgba(card.palette.cardFill.r, card.palette.cardFill.g, card.palette.cardFill.b, 1)
    }
    Rectangle {
        objectName: "card-fill"
        anchors.fill: parent
        radius: card.radius
        antialiasing: true
        color: card.palette.cardFill
        border.width: 1
        border.color: card.palette.cardHairline
    }
}
