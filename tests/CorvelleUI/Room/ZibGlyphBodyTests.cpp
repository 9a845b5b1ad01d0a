#include "CorvelleUI/Room/ZibGlyphBody.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "AppCore/SkinCatalog.h"
#include "CorvelleUI/Room/BrandMarble.h"

namespace {

using CorvelleUI::ZibGlyphLayout;

void expectRect(const QRectF& rect, double centreX, double centreY, double width, double height, const char* what)
{
    EXPECT_NEAR(rect.center().x(), centreX, 1e-9) << what;
    EXPECT_NEAR(rect.center().y(), centreY, 1e-9) << what;
    EXPECT_NEAR(rect.width(), width, 1e-9) << what;
    EXPECT_NEAR(rect.height(), height, 1e-9) << what;
}

QImage drawGlyph(bool marble, const QImage& texture)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CorvelleUI::paintZibGlyph(painter, QSizeF(100, 100), marble, texture);
    return image;
}

} // namespace

TEST(ZibGlyphBody, TheSilhouetteFollowsItsRectangleWithAHemOfFourLobes)
{
    const QPainterPath square = CorvelleUI::ZibGlyphBody::path(QRectF(0, 0, 100, 100));
    EXPECT_NEAR(square.boundingRect().left(), 9, 1e-6);
    EXPECT_NEAR(square.boundingRect().right(), 91, 1e-6);
    EXPECT_NEAR(square.boundingRect().top(), 9, 0.5);
    EXPECT_NEAR(square.boundingRect().bottom(), 91, 0.5);
    // The flat crown and the lobes' middles are inside; the cusps between lobes and the corners
    // above the head are not.
    EXPECT_TRUE(square.contains(QPointF(50, 10)));
    for (const double lobe : { 19.25, 39.75, 60.25, 80.75 }) {
        EXPECT_TRUE(square.contains(QPointF(lobe, 88))) << lobe;
    }
    for (const double cusp : { 29.5, 50.0, 70.5 }) {
        EXPECT_FALSE(square.contains(QPointF(cusp, 88))) << cusp;
    }
    EXPECT_FALSE(square.contains(QPointF(12, 12)));
    // A rectangle moved and twice as tall gives the same figure moved and stretched.
    const QPainterPath tall = CorvelleUI::ZibGlyphBody::path(QRectF(10, 20, 100, 200));
    EXPECT_NEAR(tall.boundingRect().left(), 19, 1e-6);
    EXPECT_NEAR(tall.boundingRect().top(), 38, 1.0);
    EXPECT_NEAR(tall.boundingRect().bottom(), 202, 1.0);
}

TEST(ZibGlyphBody, TheGlyphsPartsFollowTheirSizeRules)
{
    struct Case {
        double w, h;
        double outline, eyeW, eyeH, haloW, haloH, glint, mouthH;
    };
    for (const Case& c : {
             // 0.007 × 100; the halos grow by 2 on each side.
             Case { 100, 100, 0.7, 15.5, 24, 19.5, 28, 4.5, 2.83 },
             // The floors: outline 0.5, mouth height 1, halo growth 0.8.
             Case { 20, 20, 0.5, 3.1, 4.8, 4.7, 6.4, 0.9, 1 },
             // Twice as tall: the eyes follow the height, the glints and mouth the width.
             Case { 100, 200, 0.7, 15.5, 48, 19.5, 52, 4.5, 2.83 },
         }) {
        const auto layout = ZibGlyphLayout::of(QSizeF(c.w, c.h));
        EXPECT_NEAR(layout.outlineWidth, c.outline, 1e-9) << c.w << "x" << c.h;
        expectRect(layout.leftEye, 0.3475 * c.w, 0.45 * c.h, c.eyeW, c.eyeH, "left eye");
        expectRect(layout.rightEye, 0.6525 * c.w, 0.45 * c.h, c.eyeW, c.eyeH, "right eye");
        expectRect(layout.leftHalo, 0.3475 * c.w, 0.45 * c.h, c.haloW, c.haloH, "left halo");
        expectRect(layout.rightHalo, 0.6525 * c.w, 0.45 * c.h, c.haloW, c.haloH, "right halo");
        expectRect(layout.leftGlint, 0.329 * c.w, 0.4 * c.h, c.glint, c.glint, "left glint");
        expectRect(layout.rightGlint, 0.634 * c.w, 0.4 * c.h, c.glint, c.glint, "right glint");
        expectRect(layout.mouth, 0.5 * c.w, 0.67 * c.h, 0.2 * c.w, c.mouthH, "mouth");
    }
    const auto square = ZibGlyphLayout::of(QSizeF(100, 100));
    expectRect(square.leftEye, 34.75, 45, 15.5, 24, "left eye at 100");
    expectRect(square.leftGlint, 32.9, 40, 4.5, 4.5, "left glint at 100");
    expectRect(square.rightGlint, 63.4, 40, 4.5, 4.5, "right glint at 100");
    expectRect(square.mouth, 50, 67, 20, 2.83, "mouth at 100");
}

TEST(ZibGlyphBody, TheMarbleLookHasABlueOutlineAndHalosWithOrWithoutItsTexture)
{
    const QImage plain = drawGlyph(false, {});
    const QImage untextured = drawGlyph(true, {});
    // Left of the eye, inside the halo (the halo reaches 2 past the eye's 15.5 width).
    const QPoint halo(26, 45);
    EXPECT_NE(plain.pixel(halo), untextured.pixel(halo)) << "the halo lies beside the eye";
    EXPECT_EQ(plain.pixel(50, 20), untextured.pixel(50, 20)) << "without a texture the body is the same";
    EXPECT_GT(untextured.pixelColor(halo).blueF(), 0.95);
    // The outline on the left side: grey-blue and faint, or blue.
    const QPoint side(8, 60);
    const QColor plainSide = plain.pixelColor(side);
    const QColor marbleSide = untextured.pixelColor(side);
    EXPECT_GT(marbleSide.blueF() - marbleSide.redF(), plainSide.blueF() - plainSide.redF());
    // A texture is laid over the body, inside the silhouette only.
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QImage textured = drawGlyph(true, red);
    EXPECT_GT(textured.pixelColor(50, 25).redF(), 0.9);
    EXPECT_LT(textured.pixelColor(50, 25).greenF(), 0.2);
    EXPECT_EQ(qAlpha(textured.pixel(3, 3)), 0) << "nothing outside the silhouette";
    EXPECT_EQ(drawGlyph(false, red), plain) << "the plain look ignores a texture";
}

TEST(BrandMarble, IsTheMarbleSkinWithTheMarbleTextureOrTheClassicStyle)
{
    const auto bundled = AppCore::SkinCatalog::loadFromBundle();
    ASSERT_TRUE(bundled.skin("skin_marble"));
    const auto texture = CorvelleUI::BrandMarble::texture();
    ASSERT_TRUE(texture) << "the bundle's marble texture decodes";
    EXPECT_GT(texture->width, 0);
    const auto style = CorvelleUI::BrandMarble::makeStyle(bundled, texture);
    EXPECT_FALSE(style.isClassic);
    EXPECT_EQ(style.texture, texture);
    EXPECT_EQ(CorvelleUI::BrandMarble::style(), style);
    EXPECT_EQ(&CorvelleUI::BrandMarble::style(), &CorvelleUI::BrandMarble::style()) << "built once";

    AppCore::SkinCatalog without;
    for (const auto& skin : bundled.all) {
        if (skin.id != "skin_marble") {
            without.all.push_back(skin);
        }
    }
    EXPECT_EQ(CorvelleUI::BrandMarble::makeStyle(without, texture), CharacterKit::ResolvedSkinStyle::classic());
}
