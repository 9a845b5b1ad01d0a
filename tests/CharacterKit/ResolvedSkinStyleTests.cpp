#include "CharacterKit/ResolvedSkinStyle.h"

#include <gtest/gtest.h>

using AppCore::Mood;
using AppCore::SkinMaterial;
using CharacterKit::GradientStop;
using CharacterKit::ResolvedSkinStyle;
using CharacterKit::SkinColor;
using CharacterKit::SkinRGB;

namespace {

SkinMaterial material(std::vector<AppCore::SkinGradientStop> stops)
{
    SkinMaterial m;
    m.bodyStops = std::move(stops);
    m.bodyAxis = "vertical";
    m.outlineHex = "#112233";
    m.outlineOpacity = 0.4;
    m.inkHex = "#000000";
    return m;
}

void expectRGB(const SkinRGB& actual, const SkinRGB& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-12);
    EXPECT_NEAR(actual.g, expected.g, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
}

} // namespace

TEST(SkinRGB, ParsesThreeAndSixDigitHexAfterAHash)
{
    EXPECT_EQ(SkinRGB::parse("#fff"), (SkinRGB { 1, 1, 1 }));
    EXPECT_EQ(SkinRGB::parse("#0a0B0c"), (SkinRGB { 10 / 255.0, 11 / 255.0, 12 / 255.0 }));
    EXPECT_EQ(SkinRGB::parse("#abc"), SkinRGB::parse("#AABBCC"));
    EXPECT_EQ(SkinRGB::parse("#000"), (SkinRGB { 0, 0, 0 }));
    for (const char* bad : { "fff", "#ffff", "#12345G", "", "#", "#ffffff00", " #fff", "#fff ", "#ééé", "##fff" })
        EXPECT_EQ(SkinRGB::parse(bad), std::nullopt) << bad;
}

TEST(SkinRGB, SamplesBetweenItsStops)
{
    const std::vector<SkinRGB> blackToWhite { { 0, 0, 0 }, { 1, 1, 1 } };
    expectRGB(SkinRGB::sample(blackToWhite, { 0, 1 }, 0.7), { 0.7, 0.7, 0.7 });
    EXPECT_EQ(SkinRGB::sample(blackToWhite, { 0.2, 0.8 }, 0.1), blackToWhite[0]);
    EXPECT_EQ(SkinRGB::sample(blackToWhite, { 0.2, 0.8 }, 0.9), blackToWhite[1]);
    expectRGB(SkinRGB::sample(blackToWhite, { 0.2, 0.8 }, 0.5), { 0.5, 0.5, 0.5 });
    EXPECT_EQ(SkinRGB::sample({}, {}, 0.5), (SkinRGB { 1, 1, 1 }));
    // Without locations the ends are 0 and 1.
    EXPECT_EQ(SkinRGB::sample(blackToWhite, {}, -1), blackToWhite[0]);
    EXPECT_EQ(SkinRGB::sample(blackToWhite, {}, 1), blackToWhite[1]);
    expectRGB(SkinRGB::sample(blackToWhite, {}, 0.25), { 0.25, 0.25, 0.25 });
    // A span that is not positive jumps to the later colour.
    const std::vector<SkinRGB> three { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } };
    EXPECT_EQ(SkinRGB::sample(three, { 0, 0.5, 0.5, 1 }, 0.5), three[1]);
    // More locations than colours: the last colour.
    EXPECT_EQ(SkinRGB::sample(blackToWhite, { 0, 0.5, 0.6, 1 }, 0.55), blackToWhite[1]);
}

TEST(ResolvedSkinStyle, TheClassicStyleIsBuiltOnceWithItsFixedColours)
{
    const auto& classic = ResolvedSkinStyle::classic();
    EXPECT_EQ(&classic, &ResolvedSkinStyle::classic());
    EXPECT_TRUE(classic.isClassic);
    EXPECT_FALSE(classic.diagonal);
    EXPECT_EQ(classic.outline, (SkinColor { { 0.55, 0.55, 0.55 }, 0.16 }));
    EXPECT_EQ(classic.ink, (SkinColor { { 0.16, 0.17, 0.25 }, 1 }));
    EXPECT_EQ(classic.glow, std::nullopt);
    EXPECT_EQ(classic.inkEdge, std::nullopt);
    EXPECT_EQ(classic.texture, nullptr);
    EXPECT_EQ(classic.glowRadius, 0);
    EXPECT_FALSE(classic.shimmer);
    ASSERT_EQ(classic.stops.size(), 2u);
    EXPECT_EQ(classic.stops[0].rgb, (SkinRGB { 1, 1, 1 }));
    EXPECT_EQ(classic.stops[1].rgb, (SkinRGB { 0.87, 0.91, 0.99 }));
    EXPECT_EQ(classic.stops[1].location, 1);
    EXPECT_EQ(classic.bodyStops,
        (std::vector<GradientStop> { { { { 1, 1, 1 }, 1 }, 0 }, { { { 0.87, 0.91, 0.99 }, 1 }, 1 } }));
}

TEST(ResolvedSkinStyle, TheClassicStyleHasFixedMoodTints)
{
    const auto& classic = ResolvedSkinStyle::classic();
    struct Case {
        Mood mood;
        SkinRGB top;
        SkinRGB bottom;
    };
    const Case cases[] = {
        { Mood::neutral, { 1, 1, 1 }, { 0.87, 0.91, 0.99 } },
        { Mood::up, { 1, 1, 1 }, { 0.88, 0.93, 1.0 } },
        { Mood::heavy, { 0.94, 0.95, 0.98 }, { 0.82, 0.85, 0.91 } },
    };
    for (const auto& c : cases) {
        const auto stops = classic.gradientStops(c.mood);
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0], (GradientStop { { c.top, 1 }, 0 }));
        EXPECT_EQ(stops[1], (GradientStop { { c.bottom, 1 }, 1 }));
    }
}

TEST(ResolvedSkinStyle, ResolvesAMaterialWithItsFallbacks)
{
    auto m = material({ { "#FF0000", 0 }, { "#nothex", 0.5 }, { "#00F", 1 } });
    m.bodyAxis = "diagonal";
    m.glowHex = "#ffcc00";
    m.inkEdgeHex = "#123";
    auto texture = std::make_shared<const AppCore::DecodedImage>(AppCore::DecodedImage { 1, 1, { 1, 2, 3, 4 } });
    const ResolvedSkinStyle style(m, texture);
    ASSERT_EQ(style.stops.size(), 3u);
    EXPECT_EQ(style.stops[0].rgb, (SkinRGB { 1, 0, 0 }));
    EXPECT_EQ(style.stops[1].rgb, (SkinRGB { 1, 1, 1 }));
    EXPECT_EQ(style.stops[1].location, 0.5);
    EXPECT_EQ(style.stops[2].rgb, (SkinRGB { 0, 0, 1 }));
    EXPECT_EQ(style.bodyStops[2], (GradientStop { { { 0, 0, 1 }, 1 }, 1 }));
    EXPECT_TRUE(style.diagonal);
    EXPECT_EQ(style.outline, (SkinColor { *SkinRGB::parse("#112233"), 0.4 }));
    EXPECT_EQ(style.ink, (SkinColor { { 0, 0, 0 }, 1 }));
    EXPECT_EQ(style.glow, (SkinColor { { 1, 0.8, 0 }, 1 }));
    EXPECT_EQ(style.glowRadius, 0);
    EXPECT_EQ(style.inkEdge, (SkinColor { *SkinRGB::parse("#112233"), 0.9 }));
    EXPECT_EQ(style.texture, texture);
    EXPECT_FALSE(style.isClassic);

    const auto gradient = style.bodyGradient(Mood::neutral);
    EXPECT_EQ(gradient.startPoint, (CharacterKit::Point { 0, 0 }));
    EXPECT_EQ(gradient.endPoint, (CharacterKit::Point { 1, 1 }));
    EXPECT_EQ(gradient.stops, style.bodyStops);
}

TEST(ResolvedSkinStyle, FallsBackColourByColour)
{
    auto m = material({ { "#fff", 0 }, { "#000", 1 } });
    m.bodyAxis = "Diagonal";
    m.outlineHex = "#zzz";
    m.outlineOpacity = 0.9;
    m.inkHex = "ink";
    m.glowHex = "#12";
    m.glowOpacity = 0.3;
    m.glowRadius = 12;
    m.inkEdgeHex = "#00000000";
    m.inkEdgeOpacity = 0.5;
    const ResolvedSkinStyle style(m, nullptr);
    EXPECT_FALSE(style.diagonal);
    EXPECT_EQ(style.bodyGradient(Mood::neutral).startPoint, (CharacterKit::Point { 0.5, 0 }));
    EXPECT_EQ(style.outline, ResolvedSkinStyle::classic().outline);
    EXPECT_EQ(style.ink, ResolvedSkinStyle::classic().ink);
    EXPECT_EQ(style.glow, std::nullopt);
    EXPECT_EQ(style.glowRadius, 12);
    EXPECT_EQ(style.inkEdge, std::nullopt);

    m.glowHex = "#fff";
    EXPECT_EQ(ResolvedSkinStyle(m, nullptr).glow, (SkinColor { { 1, 1, 1 }, 0.3 }));
    m.inkEdgeHex = "#fff";
    EXPECT_EQ(ResolvedSkinStyle(m, nullptr).inkEdge, (SkinColor { { 1, 1, 1 }, 0.5 }));
}

TEST(ResolvedSkinStyle, AMaterialWithoutStopsKeepsTheClassicGradientButIsNotClassic)
{
    auto m = material({});
    m.shimmer = true;
    const ResolvedSkinStyle style(m, nullptr);
    EXPECT_EQ(style.stops, ResolvedSkinStyle::classic().stops);
    EXPECT_EQ(style.bodyStops, ResolvedSkinStyle::classic().bodyStops);
    EXPECT_TRUE(style.shimmer);
    EXPECT_FALSE(style.isClassic);
}

TEST(ResolvedSkinStyle, ComparesEveryFieldAndTheTextureByIdentity)
{
    auto m = material({ { "#fff", 0 } });
    auto image = std::make_shared<const AppCore::DecodedImage>(AppCore::DecodedImage { 1, 1, { 0, 0, 0, 0 } });
    auto sameImage = std::make_shared<const AppCore::DecodedImage>(*image);
    EXPECT_EQ(ResolvedSkinStyle(m, image), ResolvedSkinStyle(m, image));
    EXPECT_NE(ResolvedSkinStyle(m, image), ResolvedSkinStyle(m, sameImage));
    EXPECT_EQ(ResolvedSkinStyle(m, nullptr), ResolvedSkinStyle(m, nullptr));
    auto edged = m;
    edged.inkEdgeHex = "#000";
    EXPECT_NE(ResolvedSkinStyle(m, nullptr), ResolvedSkinStyle(edged, nullptr));
}

TEST(ResolvedSkinStyle, TintsEachStopForTheMood)
{
    const ResolvedSkinStyle white(material({ { "#fff", 0 }, { "#ffffff", 1 } }), nullptr);
    for (const auto& toned : white.tonedColors(Mood::heavy))
        expectRGB(toned, { 0.9784, 0.982, 0.9892 });
    const ResolvedSkinStyle grey(material({ { "#000", 0 }, { "#fff", 1 } }), nullptr);
    const auto up = grey.tonedColors(Mood::up);
    expectRGB(up[0], { 0.2, 0.2, 0.2 });
    expectRGB(up[1], { 1, 1, 1 });
    EXPECT_EQ(grey.tonedColors(Mood::neutral), (std::vector<SkinRGB> { { 0, 0, 0 }, { 1, 1, 1 } }));
    const auto heavy = grey.gradientStops(Mood::heavy);
    ASSERT_EQ(heavy.size(), 2u);
    expectRGB(heavy[0].color.rgb, { 0.82 * 0.12, 0.85 * 0.12, 0.91 * 0.12 });
    EXPECT_EQ(heavy[0].color.opacity, 1);
    EXPECT_EQ(heavy[1].location, 1);
}

TEST(ResolvedSkinStyle, ShadedStopsSpreadTheLowerPartOfTheGradientOverTheBody)
{
    const ResolvedSkinStyle grey(material({ { "#000", 0 }, { "#fff", 1 } }), nullptr);
    const auto shaded = grey.shadedStops(Mood::neutral);
    ASSERT_EQ(shaded.size(), 2u);
    expectRGB(shaded[0].color.rgb, { 0.4, 0.4, 0.4 });
    EXPECT_EQ(shaded[0].location, 0);
    expectRGB(shaded[1].color.rgb, { 1, 1, 1 });
    EXPECT_EQ(shaded[1].location, 1);

    const ResolvedSkinStyle three(material({ { "#000", 0 }, { "#fff", 0.5 }, { "#000", 1 } }), nullptr);
    const auto middle = three.shadedStops(Mood::neutral);
    // At 0.5 the stop samples 0.7: 40 % of the way back from white to black.
    expectRGB(middle[1].color.rgb, { 0.6, 0.6, 0.6 });
    EXPECT_EQ(middle[1].location, 0.5);

    auto empty = material({});
    ResolvedSkinStyle none(empty, nullptr);
    none.stops.clear();
    EXPECT_TRUE(none.shadedStops(Mood::up).empty());
}
