import QtQuick
import CorvelleUI

// The hub's card surface behind a card's content: a rounded rectangle of `radius` filled with
// the palette's cardFill, its 1 px border inside the edge in cardHairline, and the card's soft
// shadow (cardShadow, 10 px, 4 px down) where the window has per-pixel alpha (`shadowed`);
// without it, an opaque square of the fill under the card.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property real radius: GhostTheme.radius15
    property bool shadowed: true
    readonly property int shadowRadius: 10
    readonly property real shadowY: 4

    // The shadow's blur: the pixels of ten stacked rings of low alpha, offset downwards, drawn as
    // one image made once per look and shared, none of it under the card's middle.
    HubCardShadow {
        anchors.fill: parent
        visible: card.shadowed
        radius: card.radius
        blur: card.shadowRadius
        offsetY: card.shadowY
        color: card.palette.cardShadow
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
