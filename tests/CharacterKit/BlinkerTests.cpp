#include "CharacterKit/Blinker.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/SeededRNG.h"

using CharacterKit::Blinker;
using CharacterKit::SeededRNG;

namespace {

__extension__ using UInt128 = unsigned __int128;
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t twoTo53 = std::uint64_t(1) << 53;

// Undoes x ^= x >> shift.
std::uint64_t unshiftXor(std::uint64_t y, int shift)
{
    std::uint64_t x = y;
    for (int covered = shift; covered < 64; covered += shift)
        x = y ^ (x >> shift);
    return x;
}

std::uint64_t inverseOfOdd(std::uint64_t c)
{
    std::uint64_t inverse = c;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - c * inverse;
    return inverse;
}

// The generator state whose next output is `output`: SplitMix64's mixer run backwards.
std::uint64_t stateBefore(std::uint64_t output)
{
    std::uint64_t z = unshiftXor(output, 31);
    z *= inverseOfOdd(0x94D049BB133111EBULL);
    z = unshiftXor(z, 27);
    z *= inverseOfOdd(0xBF58476D1CE4E5B9ULL);
    z = unshiftXor(z, 30);
    return z - golden;
}

double lid(double p)
{
    return 1 - 0.95 * (1 - std::cos(2 * std::numbers::pi * p)) / 2;
}

// A seed whose blinker schedules a second blink (or, with `wantDouble` false, does not) with its
// first blink.
std::uint64_t seedWhoseFirstBlinkIsDouble(bool wantDouble)
{
    for (std::uint64_t seed = 1;; ++seed) {
        SeededRNG probe(seed);
        probe.nextInClosedRange(2.5, 6.0); // the first delay
        probe.nextInClosedRange(2.5, 6.0); // the delay after the first blink
        const bool isDouble = probe.nextInClosedRange(0, 1) < Blinker::doubleBlinkChance;
        if (isDouble == wantDouble)
            return seed;
    }
}

// Ticks until the blink starts (the tick whose countdown reaches zero), with steps of `dt`.
void tickUntilBlinkStarts(Blinker& blinker, double dt)
{
    for (int i = 0; i < 100000; ++i) {
        const bool starts = blinker.timeToNext - dt <= 0;
        const double value = blinker.tick(false, false, dt);
        if (starts) {
            ASSERT_EQ(value, 1);
            ASSERT_EQ(blinker.dipT, 0.0);
            return;
        }
        ASSERT_EQ(value, 1);
    }
    FAIL() << "no blink started";
}

} // namespace

TEST(SeededRNG, GivesThePublishedSplitMix64OutputsForSeedZero)
{
    SeededRNG rng(0);
    EXPECT_EQ(rng.state, 0u);
    EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(rng.next(), 0x06C45D188009454FULL);
    EXPECT_EQ(rng.state, 3 * golden);
}

TEST(SeededRNG, StartsFromTheSeedUnchangedAndWrapsItsState)
{
    SeededRNG rng(~std::uint64_t(0));
    rng.next();
    EXPECT_EQ(rng.state, golden - 1);
}

TEST(SeededRNG, TheBoundedDrawTakesTheHighWordOfTheProduct)
{
    SeededRNG rng(stateBefore(~std::uint64_t(0)));
    EXPECT_EQ(rng.nextBelow(10), 9u);
    rng = SeededRNG(stateBefore((std::uint64_t(1) << 63) + 1));
    EXPECT_EQ(rng.nextBelow(10), 5u);
    rng = SeededRNG(stateBefore(123));
    EXPECT_EQ(rng.nextBelow(1), 0u);
}

TEST(SeededRNG, TheBoundedDrawRejectsALowWordBelowTheThreshold)
{
    // An output of 0 gives a low word of 0, below (2^64 - n) mod n: it is drawn again.
    const std::uint64_t n = twoTo53 + 1;
    const std::uint64_t start = stateBefore(0);
    SeededRNG probe(start);
    probe.next();
    const std::uint64_t second = probe.next();
    const auto expected = static_cast<std::uint64_t>((static_cast<UInt128>(second) * n) >> 64);

    SeededRNG rng(start);
    EXPECT_EQ(rng.nextBelow(n), expected);
    EXPECT_EQ(rng.state, start + 2 * golden);
}

TEST(SeededRNG, TheClosedRangeDrawReachesBothEndsExactly)
{
    // The largest output gives k = 2^53: hi exactly.
    SeededRNG top(stateBefore(~std::uint64_t(0)));
    EXPECT_EQ(top.nextInClosedRange(2.5, 6.0), 6.0);
    SeededRNG topUnit(stateBefore(~std::uint64_t(0)));
    EXPECT_EQ(topUnit.nextInClosedRange(0, 1), 1.0);
    // An output of 1 gives k = 0 without a rejection: lo exactly.
    SeededRNG bottom(stateBefore(1));
    EXPECT_EQ(bottom.nextInClosedRange(2.5, 6.0), 2.5);
    EXPECT_EQ(bottom.state, stateBefore(1) + golden);
}

TEST(SeededRNG, TheClosedRangeDrawScalesKBeforeTheSpan)
{
    SeededRNG rng(0);
    const auto k = static_cast<std::uint64_t>((static_cast<UInt128>(0xE220A8397B1DCDAFULL) * (twoTo53 + 1)) >> 64);
    EXPECT_EQ(rng.nextInClosedRange(2.5, 6.0), (static_cast<double>(k) * 0x1p-53) * 3.5 + 2.5);
    const double draw = SeededRNG(0).nextInClosedRange(2.5, 6.0);
    EXPECT_GE(draw, 2.5);
    EXPECT_LE(draw, 6.0);
}

TEST(Blinker, IsSeededAndDrawsItsFirstDelay)
{
    const Blinker blinker(42);
    SeededRNG probe(42);
    EXPECT_EQ(blinker.timeToNext, probe.nextInClosedRange(2.5, 6.0));
    EXPECT_EQ(blinker.rng, probe);
    EXPECT_EQ(blinker.dipT, std::nullopt);
    EXPECT_EQ(blinker.doubleCountdown, std::nullopt);
    EXPECT_EQ(Blinker::dipDuration, 0.12);
    EXPECT_EQ(Blinker::doubleDelay, 0.18);
    EXPECT_EQ(Blinker::doubleBlinkChance, 0.15);
}

TEST(Blinker, TwoBlinkersOfTheSameSeedBlinkAlike)
{
    Blinker a(7);
    Blinker b(7);
    int lowered = 0;
    for (int i = 0; i < 12000; ++i) {
        const double dt = (i % 3 == 0) ? 1.0 / 120 : 1.0 / 90;
        const double va = a.tick(false, false, dt);
        ASSERT_EQ(va, b.tick(false, false, dt)) << i;
        ASSERT_GE(va, 0.05);
        ASSERT_LE(va, 1.0);
        lowered += va < 1;
    }
    EXPECT_GT(lowered, 0);
    EXPECT_EQ(a, b);
}

TEST(Blinker, ADipStartsAtOneThenLowersTheLidFor012Seconds)
{
    EXPECT_EQ(Blinker::eyelid(0), 1);
    EXPECT_NEAR(Blinker::eyelid(0.5), 0.05, 1e-15);
    EXPECT_NEAR(Blinker::eyelid(1), 1, 1e-15);
    EXPECT_EQ(Blinker::eyelid(-0.1), 1);

    Blinker blinker(seedWhoseFirstBlinkIsDouble(false));
    const double dt = 0.05;
    tickUntilBlinkStarts(blinker, dt);
    const double delayAfter = blinker.timeToNext;
    EXPECT_NEAR(blinker.tick(false, false, dt), lid(0.05 / 0.12), 1e-12);
    EXPECT_NEAR(blinker.tick(false, false, dt), lid(0.10 / 0.12), 1e-12);
    // The dip does not count down the next blink.
    EXPECT_EQ(blinker.timeToNext, delayAfter);
    // At 0.15 s the dip has ended and the countdown goes on within the same tick.
    EXPECT_EQ(blinker.tick(false, false, dt), 1);
    EXPECT_EQ(blinker.dipT, std::nullopt);
    EXPECT_EQ(blinker.timeToNext, delayAfter - dt);
}

TEST(Blinker, ALongTickEndsADipWithoutLoweringTheLid)
{
    Blinker blinker(seedWhoseFirstBlinkIsDouble(false));
    tickUntilBlinkStarts(blinker, 0.25);
    const double delayAfter = blinker.timeToNext;
    EXPECT_EQ(blinker.tick(false, false, 0.12), 1);
    EXPECT_EQ(blinker.dipT, std::nullopt);
    EXPECT_EQ(blinker.timeToNext, delayAfter - 0.12);
}

TEST(Blinker, ADoubleBlinkStarts018SecondsAfterTheFirst)
{
    Blinker blinker(seedWhoseFirstBlinkIsDouble(true));
    const double dt = 0.025;
    tickUntilBlinkStarts(blinker, dt);
    ASSERT_EQ(blinker.doubleCountdown, 0.18);
    std::vector<double> values;
    for (int i = 0; i < 10; ++i)
        values.push_back(blinker.tick(false, false, dt));
    // First dip: 0.025 ... 0.1 lowered; at 0.125 it has ended.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], lid((i + 1) * dt / 0.12), 1e-12) << i;
    EXPECT_EQ(values[4], 1);
    EXPECT_EQ(values[5], 1);
    EXPECT_EQ(values[6], 1);
    // 0.2 s after the first blink started the countdown has passed 0.18: the second dip starts.
    EXPECT_EQ(values[7], 1);
    EXPECT_NEAR(values[8], lid(dt / 0.12), 1e-12);
    EXPECT_NEAR(values[9], lid(2 * dt / 0.12), 1e-12);
    EXPECT_EQ(blinker.doubleCountdown, std::nullopt);
}

TEST(Blinker, NoDoubleBarsTheSecondBlinkButDrawsTheSameNumbers)
{
    const auto seed = seedWhoseFirstBlinkIsDouble(true);
    Blinker allowed(seed);
    Blinker barred(seed);
    const double dt = 0.05;
    while (!allowed.dipT) {
        allowed.tick(false, false, dt);
        barred.tick(false, true, dt);
    }
    EXPECT_EQ(allowed.doubleCountdown, 0.18);
    EXPECT_EQ(barred.doubleCountdown, std::nullopt);
    EXPECT_EQ(barred.rng, allowed.rng);
    EXPECT_EQ(barred.timeToNext, allowed.timeToNext);
}

TEST(Blinker, SuppressionPausesEveryTimer)
{
    Blinker blinker(seedWhoseFirstBlinkIsDouble(true));
    tickUntilBlinkStarts(blinker, 0.05);
    blinker.tick(false, false, 0.05);
    const Blinker before = blinker;
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(blinker.tick(true, false, 1.0), 1);
    EXPECT_EQ(blinker, before);
    // Unsuppressed, the dip goes on where it stood.
    EXPECT_NEAR(blinker.tick(false, false, 0.01), lid(0.06 / 0.12), 1e-12);

    Blinker idle(3);
    const double countdown = idle.timeToNext;
    for (int i = 0; i < 600; ++i)
        idle.tick(true, false, 1.0);
    EXPECT_EQ(idle.timeToNext, countdown);
    EXPECT_EQ(idle.tick(false, false, 0.5), 1);
    EXPECT_EQ(idle.timeToNext, countdown - 0.5);
}

TEST(Blinker, TheOvershootOfTheCountdownCarriesIntoTheNextDelay)
{
    Blinker blinker(11);
    blinker.timeToNext = 0.01;
    SeededRNG probe = blinker.rng;
    const double nextDelay = probe.nextInClosedRange(2.5, 6.0);
    EXPECT_EQ(blinker.tick(false, false, 0.05), 1);
    EXPECT_EQ(blinker.timeToNext, (0.01 - 0.05) + nextDelay);
}
