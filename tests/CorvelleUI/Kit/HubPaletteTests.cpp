#include "CorvelleUI/Kit/HubPalette.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <QMetaProperty>

#include <gtest/gtest.h>

#include "CorvelleUI/GhostTheme.h"

using CorvelleUI::HubBlob;
using CorvelleUI::HubGradientStop;
using CorvelleUI::HubPalette;

namespace {

QColor rgb(double red, double green, double blue, double opacity = 1)
{
    return QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(opacity));
}

} // namespace

TEST(HubPalette, PicksNightForANightChoiceOrAnAutomaticOneOnADarkSystemAndDayOtherwise)
{
    using Choice = HubPalette::Choice;
    struct Case {
        Choice choice;
        bool systemIsDark;
        bool night;
    };
    for (const Case& c : std::vector<Case> { { Choice::automatic, true, true }, { Choice::automatic, false, false },
             { Choice::day, true, false }, { Choice::day, false, false }, { Choice::night, false, true },
             { Choice::night, true, true } }) {
        const HubPalette& palette = HubPalette::selected(c.choice, c.systemIsDark);
        EXPECT_EQ(&palette, c.night ? &HubPalette::night() : &HubPalette::day())
            << static_cast<int>(c.choice) << " dark=" << c.systemIsDark;
        EXPECT_EQ(palette.isDark, c.night);
    }
}

TEST(HubPalette, APaletteMadeOfItsSevenLeadingTokensHoldsTheNightDefaultsWhateverTheyAre)
{
    const QColor red = rgb(1, 0, 0);
    const HubPalette made({ { red, 0 }, { red, 1 } }, {}, red, red, red, red, red);
    EXPECT_TRUE(made.isDark);
    EXPECT_EQ(made.blobBlend, HubPalette::BlendMode::screen);
    EXPECT_EQ(made.heatRamp, HubPalette::night().heatRamp);
    EXPECT_EQ(made.cardFill, HubPalette::night().cardFill);
    EXPECT_EQ(made.accent(), red);
    EXPECT_NE(made, HubPalette::night());
}

TEST(HubPalette, ComparesEveryTokenSoOnlyAnIdenticalCopyIsEqual)
{
    const HubPalette copy = HubPalette::day();
    EXPECT_EQ(copy, HubPalette::day());
    EXPECT_NE(HubPalette::day(), HubPalette::night());

    auto stops = HubPalette::night().skyStops();
    stops[1].location = 0.51;
    const auto& night = HubPalette::night();
    const HubPalette moved(stops, night.blobs(), night.accent(), night.accentBright(), night.glassPlate(),
        night.glassShadow(), night.zibGlow());
    EXPECT_NE(moved, night);

    HubPalette retinted = night;
    retinted.heatRamp.pop_back();
    EXPECT_NE(retinted, night);
}

TEST(HubPalette, IsBuiltOnceAndSharedEvenWhenFirstAskedFromManyThreads)
{
    std::vector<const HubPalette*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &HubPalette::day(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto* palette : seen) {
        EXPECT_EQ(palette, &HubPalette::day());
    }
    EXPECT_EQ(&HubPalette::royalGradient(), &HubPalette::royalGradient());
}

TEST(HubPalette, HoldsTheDayAndNightValuesOfItsTokens)
{
    const HubPalette& day = HubPalette::day();
    const HubPalette& night = HubPalette::night();
    ASSERT_EQ(day.skyStops().size(), 4U);
    ASSERT_EQ(night.skyStops().size(), 3U);
    for (const auto* palette : { &day, &night }) {
        EXPECT_EQ(palette->skyStops().front().location, 0);
        EXPECT_EQ(palette->skyStops().back().location, 1);
        for (std::size_t i = 1; i < palette->skyStops().size(); ++i) {
            EXPECT_LT(palette->skyStops()[i - 1].location, palette->skyStops()[i].location);
        }
        EXPECT_EQ(palette->heatRamp.size(), 5U);
        EXPECT_EQ(palette->hairline.alphaF(), 1.0F) << "a faint line applies its own opacity";
    }
    EXPECT_EQ(day.skyStops()[2], (HubGradientStop { rgb(0.871, 0.91, 0.992), 0.72 }));
    ASSERT_EQ(day.blobs().size(), 1U);
    EXPECT_EQ(day.blobs()[0], (HubBlob { rgb(1.0, 0.878, 0.659), 0.42, { 0.85, 0.17 }, 340 }));
    ASSERT_EQ(night.blobs().size(), 2U);
    EXPECT_EQ(night.blobs()[1], (HubBlob { rgb(0.361, 0.439, 0.6), 0.16, { 0.87, 0.06 }, 300 }));

    // By day the bright accent is the deeper blue; by night the lighter one.
    EXPECT_EQ(day.accent(), CorvelleUI::GhostTheme::accent());
    EXPECT_EQ(day.accentBright(), rgb(0.3, 0.42, 0.86));
    EXPECT_LT(day.accentBright().lightnessF(), day.accent().lightnessF());
    EXPECT_GT(night.accentBright().lightnessF(), night.accent().lightnessF());

    EXPECT_EQ(day.textSecondary, rgb(0.16, 0.17, 0.25, 0.55));
    EXPECT_EQ(night.textPrimary, rgb(1, 1, 1, 0.92));
    EXPECT_EQ(day.zibCardBottom, CorvelleUI::GhostTheme::surfaceBottom());
    EXPECT_EQ(night.ctaBottom, CorvelleUI::GhostTheme::surfaceBottom());
    EXPECT_EQ(night.ctaText, CorvelleUI::GhostTheme::ink());
    EXPECT_EQ(day.blobBlend, HubPalette::BlendMode::normal);
    EXPECT_EQ(day.glassPlateOpacity, 0.52);
    EXPECT_EQ(night.glassShadowOpacity, 0.5);
    EXPECT_EQ(day.cardShadow, rgb(0.3, 0.38, 0.6, 0.1));
    EXPECT_EQ(night.glassHairline.alpha(), 0);
    EXPECT_EQ(day.royal, rgb(0.173, 0.373, 0.816));
    EXPECT_EQ(night.royalSoft, rgb(0.498, 0.643, 0.957));
    EXPECT_EQ(day.heatRamp[0], rgb(0.16, 0.17, 0.25, 0.05));
    EXPECT_EQ(night.heatRamp[2], rgb(0.173, 0.373, 0.816, 0.62));
}

TEST(HubPalette, TheRoyalGradientRunsFromTheLighterBlueToTheDeeperOneByDayAndNight)
{
    const auto& colours = HubPalette::royalGradient();
    ASSERT_EQ(colours.size(), 2U);
    EXPECT_EQ(colours[0].rgb(), qRgb(91, 141, 239));
    EXPECT_EQ(colours[1].rgb(), qRgb(44, 95, 208));
}

TEST(HubPalette, ShowsEveryTokenToViewsAsAReadOnlyProperty)
{
    const QMetaObject& meta = HubPalette::staticMetaObject;
    EXPECT_EQ(meta.propertyCount() - meta.propertyOffset(), 48);
    const HubPalette& day = HubPalette::day();
    const QMetaProperty cardFill = meta.property(meta.indexOfProperty("cardFill"));
    EXPECT_EQ(cardFill.readOnGadget(&day).value<QColor>(), day.cardFill);
    const QMetaProperty skyStops = meta.property(meta.indexOfProperty("skyStops"));
    const auto stops = skyStops.readOnGadget(&day).toList();
    ASSERT_EQ(stops.size(), 4);
    EXPECT_EQ(stops[1].value<HubGradientStop>(), day.skyStops()[1]);
    EXPECT_FALSE(meta.property(meta.indexOfProperty("isDark")).isWritable());
    // The backdrop's shader reads the blend as a flag: only the night screens its blobs.
    const QMetaProperty screens = meta.property(meta.indexOfProperty("screensBlobs"));
    EXPECT_FALSE(screens.readOnGadget(&day).toBool());
    EXPECT_TRUE(screens.readOnGadget(&HubPalette::night()).toBool());
}

TEST(HubPalette, ColoursAMeetingTypeByItsExactTokenAndEveryOtherOneRoyal)
{
    for (const HubPalette* palette : { &HubPalette::day(), &HubPalette::night() }) {
        struct Case {
            const char* token;
            QColor colour;
        };
        for (const Case& c : { Case { "royal", palette->royal }, Case { "plum", rgb(0.56, 0.36, 0.72) },
                 Case { "gold", rgb(0.85, 0.62, 0.22) }, Case { "teal", rgb(0.2, 0.62, 0.6) },
                 Case { "rose", rgb(0.85, 0.38, 0.5) }, Case { "sage", rgb(0.45, 0.62, 0.45) },
                 Case { "Plum", palette->royal }, Case { " gold", palette->royal }, Case { "", palette->royal },
                 Case { "crimson", palette->royal } }) {
            EXPECT_EQ(palette->meetingTypeColor(QString::fromUtf8(c.token)), c.colour)
                << c.token << (palette->isDark ? " by night" : " by day");
        }
    }
    // The night's royal is its own, not the day's.
    EXPECT_EQ(HubPalette::night().meetingTypeColor("royal"), HubPalette::night().royal);
}

TEST(HubPalette, GroupsCountsWithAmericanThousandsSeparatorsAndWritesOtherValuesAsTheyAre)
{
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : { Case { 0, "0" }, Case { 999, "999" }, Case { 1000, "1,000" }, Case { 12345, "12,345" },
             Case { -1234567, "-1,234,567" }, Case { 2.5, "2.5" } }) {
        EXPECT_EQ(CorvelleUI::HubPalettes::groupedNumberString(c.value).toStdString(), c.text) << c.value;
    }
    EXPECT_EQ(CorvelleUI::HubPalettes::groupedNumberString(std::numeric_limits<double>::infinity()).toStdString(), "inf");
}

namespace {

// WCAG's relative luminance of an opaque colour.
double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// `top` laid over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
        static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
        static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double contrast(const QColor& one, const QColor& other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TEST(HubPalette, TheFocusRingStandsOutFromEverySurfaceOfBothPalettes)
{
    const QColor ring = CorvelleUI::HubPalettes::focusRing();
    EXPECT_EQ(ring.alphaF(), 1.0);
    for (const HubPalette* palette : { &HubPalette::day(), &HubPalette::night() }) {
        const QColor wash = over(palette->pageWash, palette->isDark ? QColor(Qt::black) : QColor(Qt::white));
        const struct {
            const char* name;
            QColor surface;
        } surfaces[] = {
            { "pageWash", wash },
            { "cardFill", over(palette->cardFill, wash) },
            { "sidebarFill", over(palette->sidebarFill, wash) },
        };
        for (const auto& surface : surfaces) {
            EXPECT_GE(contrast(ring, surface.surface), 3.0)
                << surface.name << (palette->isDark ? " by night" : " by day");
        }
    }
}
