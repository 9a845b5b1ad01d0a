#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Onboarding/OnboardingEffects.h"
#include "CorvelleUI/Onboarding/OnboardingModel.h"

namespace OnboardingEffectsTesting {

namespace Effects = CorvelleUI::OnboardingEffects;

double total(const std::vector<double>& delays)
{
    return std::accumulate(delays.begin(), delays.end(), 0.0);
}

TEST(OnboardingTypewriter, TheFirstCharacterWaitsThenTheLineTakesAboutOneAndAHalfSeconds)
{
    const struct {
        std::string text;
        std::size_t characters;
        double perCharacter; // after the first
        double whole;
    } cases[] {
        { "", 0, 0, 0 },
        { "a", 1, 0, 0.15 },
        { std::string(14, 'x'), 14, 0.1, 0.15 + 13 * 0.1 },
        { std::string(70, 'x'), 70, 0.02, 0.15 + 69 * 0.02 },
        { std::string(140, 'x'), 140, 0.02, 0.15 + 139 * 0.02 },
        // Characters as the user sees them: a family emoji and an accented letter are one each.
        { "\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301", 2, 0.7, 0.15 + 0.7 },
    };
    for (const auto& item : cases) {
        const auto delays = Effects::typewriterSchedule(item.text);
        ASSERT_EQ(delays.size(), item.characters) << item.text;
        if (!delays.empty()) {
            EXPECT_DOUBLE_EQ(delays.front(), 0.15) << item.text;
        }
        for (std::size_t i = 1; i < delays.size(); ++i) {
            EXPECT_DOUBLE_EQ(delays[i], item.perCharacter) << item.text << " at " << i;
        }
        EXPECT_NEAR(total(delays), item.whole, 1e-9) << item.text;
    }
}

TEST(OnboardingTypewriter, ThePrefixCutsBetweenCharactersNeverInsideOne)
{
    const std::string text = "Hi \U0001F44B\U0001F3FD!";
    EXPECT_EQ(Effects::typewriterPrefix(text, 0), "");
    EXPECT_EQ(Effects::typewriterPrefix(text, 3), "Hi ");
    EXPECT_EQ(Effects::typewriterPrefix(text, 4), "Hi \U0001F44B\U0001F3FD");
    EXPECT_EQ(Effects::typewriterPrefix(text, 99), text);
}

// Ticks until the placeholder has gone through `ticks` steps, collecting what it shows.
std::vector<std::string> run(const std::vector<std::string>& names, int ticks)
{
    Effects::PlaceholderState state;
    std::vector<std::string> shown;
    for (int i = 0; i < ticks; ++i) {
        state = Effects::placeholderStep(state, names);
        shown.push_back(state.display);
    }
    return shown;
}

TEST(OnboardingCyclingPlaceholder, ANameTakesTwiceItsLengthAndTwelveTicks)
{
    const std::vector<std::string> names { "Zib", "Boo" };
    const auto shown = run(names, 2 * 3 + 12 + 1);
    const std::vector<std::string> expected { "Z", "Zi", "Zib", // typed
        "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", "Zib", // held 11 ticks
        "Zi", "Z", "", // deleted
        "", // on to the next name, still empty
        "B" };
    EXPECT_EQ(shown, expected);
}

TEST(OnboardingCyclingPlaceholder, AfterTheLastNameItStartsAgainWithTheFirst)
{
    const auto& names = CorvelleUI::OnboardingScript::placeholderNames();
    int ticks = 0;
    for (const auto& name : names) {
        ticks += 2 * static_cast<int>(name.size()) + 12;
    }
    const auto shown = run(names, ticks + 1);
    EXPECT_EQ(shown[ticks - 1 - 12 - 3], "Momo");
    EXPECT_EQ(shown[ticks - 1], "");
    EXPECT_EQ(shown[ticks], "Z");
}

TEST(OnboardingCyclingPlaceholder, AnEmptyListShowsNothingAndNeverMoves)
{
    Effects::PlaceholderState state;
    for (int i = 0; i < 30; ++i) {
        state = Effects::placeholderStep(state, {});
    }
    EXPECT_EQ(state, Effects::PlaceholderState {});
}

TEST(OnboardingConfetti, TheEighteenShardsAreTheFixedTable)
{
    const double hues[] { 0, 53, 106, 159, 212, 265, 318, 11, 64, 117, 170, 223, 276, 329, 22, 75, 128, 181 };
    const double dists[] { 70, 107, 104, 101, 98, 95, 92, 89, 86, 83, 80, 77, 74, 71, 108, 105, 102, 99 };
    const double sizes[] { 5, 8, 6, 9, 7, 5, 8, 6, 9, 7, 5, 8, 6, 9, 7, 5, 8, 6 };
    const auto& shards = Effects::confettiShards();
    for (std::size_t i = 0; i < shards.size(); ++i) {
        EXPECT_DOUBLE_EQ(shards[i].angle, 20.0 * static_cast<double>(i)) << i;
        EXPECT_DOUBLE_EQ(shards[i].dist, dists[i]) << i;
        EXPECT_DOUBLE_EQ(shards[i].size, sizes[i]) << i;
        EXPECT_NEAR(shards[i].hue * 360, hues[i], 1e-9) << i;
    }
    // Shard 0 flies straight right, shard 9 straight left.
    const auto end = [](const Effects::ConfettiShard& shard) {
        const double r = shard.angle * std::numbers::pi / 180;
        return std::pair { std::cos(r) * shard.dist, std::sin(r) * shard.dist - 10 };
    };
    EXPECT_NEAR(end(shards[0]).first, 70, 1e-9);
    EXPECT_NEAR(end(shards[0]).second, -10, 1e-9);
    EXPECT_NEAR(end(shards[9]).first, -83, 1e-9);
    EXPECT_NEAR(end(shards[9]).second, -10, 1e-9);
}

TEST(OnboardingSprings, ResponseAndDampingBecomeStiffnessAndDamping)
{
    const auto materialize = Effects::springParameters(0.6, 0.62);
    const double omega = 2 * std::numbers::pi / 0.6;
    EXPECT_NEAR(materialize.stiffness, omega * omega, 1e-9);
    EXPECT_NEAR(materialize.damping, 4 * std::numbers::pi * 0.62 / 0.6, 1e-9);
    // A full damping fraction is critical damping: c = 2√k.
    const auto critical = Effects::springParameters(0.5, 1.0);
    EXPECT_NEAR(critical.damping, 2 * std::sqrt(critical.stiffness), 1e-9);
}

TEST(OnboardingSprings, AnUnderdampedHopOvershootsAndSettlesOnItsTargetWithinTwoSeconds)
{
    const struct {
        double response;
        double dampingFraction;
        bool overshoots;
    } cases[] { { 0.26, 0.42, true }, { 0.6, 0.62, true }, { 0.5, 1.0, false } };
    for (const auto& item : cases) {
        CharacterKit::Spring spring(0);
        const auto parameters = Effects::springParameters(item.response, item.dampingFraction);
        double peak = 0;
        int frames = 0;
        while (!spring.isSettled() || frames == 0) {
            Effects::stepSpring(spring, 1.0, parameters, 1.0 / 60);
            peak = std::max(peak, spring.value);
            ++frames;
            ASSERT_LT(frames, 600) << item.response;
        }
        EXPECT_EQ(peak > 1.0 + 1e-3, item.overshoots) << item.response << " peak " << peak;
        EXPECT_NEAR(spring.value, 1.0, CharacterKit::Spring::restEpsilon);
        EXPECT_LT(frames, 2 * 60) << item.response;
    }
}

} // namespace OnboardingEffectsTesting
