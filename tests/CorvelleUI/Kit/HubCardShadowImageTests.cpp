#include "CorvelleUI/Kit/HubCardShadowImage.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Kit/HubPalette.h"

using CorvelleUI::HubCardShadowLook;
using CorvelleUI::HubCardShadowPatches;
using CorvelleUI::HubPalette;
using CorvelleUI::makeHubCardShadowImage;
using CorvelleUI::sharedHubCardShadowImage;

TEST(HubCardShadowImage, IsMadeOncePerLookAndSharedByEveryCardOfThatLook)
{
    const HubCardShadowLook day { 15, 10, 4, HubPalette::day().cardShadow, 0, 0 };
    const QImage first = sharedHubCardShadowImage(day);
    const QImage second = sharedHubCardShadowImage(day);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), second.cacheKey());

    struct Case {
        const char* change;
        HubCardShadowLook look;
    };
    for (const Case& c : std::vector<Case> {
             { "the night's colour", { 15, 10, 4, HubPalette::night().cardShadow, 0, 0 } },
             { "another radius", { 20, 10, 4, HubPalette::day().cardShadow, 0, 0 } },
             { "a card too short to stretch", { 15, 10, 4, HubPalette::day().cardShadow, 0, 40 } },
         }) {
        const QImage other = sharedHubCardShadowImage(c.look);
        EXPECT_NE(other.cacheKey(), first.cacheKey()) << c.change;
        EXPECT_EQ(other.cacheKey(), sharedHubCardShadowImage(c.look).cacheKey()) << c.change;
    }
}

// A card whose height animates while it is too short to stretch asks for an image a frame; the
// process keeps only the newest of those, and the stretched looks every other card shares.
TEST(HubCardShadowImage, KeepsOnlyTheNewestImagesMadeForACardsOwnSize)
{
    const HubCardShadowLook stretched { 16, 10, 4, HubPalette::day().cardShadow, 0, 0 };
    const qint64 stretchedKey = sharedHubCardShadowImage(stretched).cacheKey();
    const auto sized = [](int height) { return HubCardShadowLook { 16, 10, 4, HubPalette::day().cardShadow, 0, height }; };
    const qint64 firstSizedKey = sharedHubCardShadowImage(sized(1)).cacheKey();
    qint64 newestKey = 0;
    for (int height = 2; height <= 40; ++height) {
        newestKey = sharedHubCardShadowImage(sized(height)).cacheKey();
    }
    EXPECT_EQ(sharedHubCardShadowImage(stretched).cacheKey(), stretchedKey);
    EXPECT_EQ(sharedHubCardShadowImage(sized(40)).cacheKey(), newestKey);
    // The oldest sized image was let go, so asking again makes it anew, with the same pixels.
    const QImage remade = sharedHubCardShadowImage(sized(1));
    EXPECT_NE(remade.cacheKey(), firstSizedKey);
    EXPECT_EQ(remade, makeHubCardShadowImage(sized(1)));
}

// Straight down from the middle of the card's bottom edge, the row `j` pixels under the shifted
// edge lies under the rings spreading more than j pixels; those rows blend as that many rings
// of the colour, one over the other, and the rows from a pixel under the card's edge to the
// shifted edge under all of them. Beyond the last ring nothing is drawn.
TEST(HubCardShadowImage, BlendsUnderTheCardsBottomEdgeAsManyRingsAsReachEachRow)
{
    struct Case {
        const char* palette;
        QColor color;
        qreal radius;
        int cardHeight;
    };
    for (const Case& c : std::vector<Case> { { "day", HubPalette::day().cardShadow, 15, 0 },
             { "night", HubPalette::night().cardShadow, 20, 0 },
             { "day, a short card", HubPalette::day().cardShadow, 16, 30 } }) {
        const HubCardShadowLook look { c.radius, 10, 4, c.color, 0, c.cardHeight };
        const auto patches = HubCardShadowPatches::of(look.radius, look.blur);
        const QImage image = makeHubCardShadowImage(look);
        const int height = c.cardHeight > 0 ? c.cardHeight : patches.stretchedExtent();
        ASSERT_EQ(image.width(), patches.stretchedExtent() + 2 * patches.margin) << c.palette;
        ASSERT_EQ(image.height(), height + 2 * patches.margin) << c.palette;

        const double ringOpacity = c.color.alphaF() / 10 * 1.1;
        const int column = image.width() / 2;
        // The image's row of a card row: the image starts `margin` above the shifted card.
        const auto rowOf = [&](int cardRow) { return cardRow + patches.margin - 4; };
        for (int j = -5; j <= 10; ++j) {
            const int rings = std::clamp(10 - j, 0, 10);
            const double alpha = 1 - std::pow(1 - ringOpacity, rings);
            const QRgb pixel = image.pixel(column, rowOf(height + 4 + j));
            EXPECT_NEAR(qAlpha(pixel), alpha * 255, 0.6) << c.palette << ", row " << j;
            EXPECT_NEAR(qRed(pixel), c.color.redF() * alpha * 255, 0.6) << c.palette << ", row " << j;
            EXPECT_NEAR(qBlue(pixel), c.color.blueF() * alpha * 255, 0.6) << c.palette << ", row " << j;
        }
        // Two pixels inside the card's bottom edge no ring reaches: the card covers them.
        EXPECT_EQ(qAlpha(image.pixel(column, rowOf(height - 2))), 0) << c.palette;
    }
}

// The image's middle column, which an item stretches along the card's top and bottom edges, is
// the same as its neighbours; so is its middle row along the sides.
TEST(HubCardShadowImage, HasAStraightMiddleToStretchAlongTheEdges)
{
    for (const qreal radius : { 12.0, 15.0, 18.5, 20.0 }) {
        const HubCardShadowLook look { radius, 10, 4, HubPalette::day().cardShadow, 0, 0 };
        const auto patches = HubCardShadowPatches::of(radius, look.blur);
        const QImage image = makeHubCardShadowImage(look);
        const int middle = patches.margin + patches.corner;
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (const int x : { middle - 1, middle + 1 }) {
                differing += image.pixel(x, y) != image.pixel(middle, y) ? 1 : 0;
            }
        }
        for (int x = 0; x < image.width(); ++x) {
            for (const int y : { middle - 1, middle + 1 }) {
                differing += image.pixel(x, y) != image.pixel(x, middle) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "radius " << radius;
        // The corner itself is not straight: its first column differs from the middle's.
        EXPECT_NE(image.pixel(patches.margin, patches.margin), image.pixel(middle, patches.margin))
            << "radius " << radius;
    }
}
