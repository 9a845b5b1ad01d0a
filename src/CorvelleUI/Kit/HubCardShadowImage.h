#pragma once

#include <QColor>
#include <QImage>

namespace CorvelleUI {

// How a hub card's soft shadow looks: `blur` rings of `color` spreading one pixel each around a
// card of corner `radius`, offset `offsetY` down, each ring of opacity color.alpha / blur * 1.1 and
// reaching inwards to a pixel under the card's bottom edge. `width` and `height` are the card's
// size along an axis too short for the shadow to be stretched (see `isStretched`), else 0.
struct HubCardShadowLook {
    qreal radius = 15;
    int blur = 10;
    qreal offsetY = 4;
    QColor color;
    int width = 0;
    int height = 0;

    bool operator==(const HubCardShadowLook&) const = default;
};

// Where a look's image sits around its card, in the card's pixels: the image covers the card
// grown by `margin` on every side and moved `offsetY` down. Along an axis the card is long enough
// for, the image is of a card `2 * corner + 1` long whose middle row or column is the same as
// every one of the card's straight edge: an item draws the image's two ends as they are and
// stretches that middle across the rest.
struct HubCardShadowPatches {
    int margin = 0;
    int corner = 0;

    static HubCardShadowPatches of(qreal radius, int blur);
    // The shortest card edge the image can be stretched along.
    int stretchedExtent() const { return 2 * corner + 1; }
    bool isStretched(qreal cardExtent) const { return cardExtent >= stretchedExtent(); }
};

// The look's shadow as a premultiplied image, every ring's coverage combined as the renderer
// blends them one over the other, so that one draw of it gives the pixels of the ring stack.
QImage makeHubCardShadowImage(const HubCardShadowLook& look);

// The look's image, made on first use and kept for the process (of the looks with a card's size,
// the newest 32); the same (implicitly shared) image for every card of that look. Any thread.
QImage sharedHubCardShadowImage(const HubCardShadowLook& look);

} // namespace CorvelleUI
