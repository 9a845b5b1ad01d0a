#include "AppCore/IdleLadder.h"

#include <limits>

#include <gtest/gtest.h>

using namespace AppCore;
using Rung = IdleLadder::Rung;
using Step = IdleLadder::Step;

namespace AppCore {
void PrintTo(const IdleLadder::Step& step, std::ostream* out)
{
    *out << "(" << toString(step.rung) << (step.fireStretch ? ", fire" : "") << ")";
}
} // namespace AppCore

namespace {

struct Tick {
    double idleSeconds;
    Step expected;
    bool reset = false;
};

void expectSteps(IdleLadder& ladder, const std::vector<Tick>& ticks)
{
    for (const auto& tick : ticks)
        EXPECT_EQ(ladder.step(tick.reset, tick.idleSeconds), tick.expected)
            << tick.idleSeconds << (tick.reset ? " with reset" : "");
}

const Step none { Rung::none, false };
const Step soft { Rung::soft, false };
const Step stretch { Rung::stretchFired, true };
const Step band { Rung::stretchFired, false };
const Step nap { Rung::nap, false };

} // namespace

TEST(IdleLadder, ClimbsFromPresentThroughSoftAndOneStretchToANap)
{
    IdleLadder ladder;
    EXPECT_TRUE(ladder.stretchArmed);
    EXPECT_EQ(ladder.lastIdleSeconds, 0);
    expectSteps(ladder,
        { { 0, none }, { 120, none }, { 299.9, none }, { 300, soft }, { 310, soft }, { 599.9, soft }, { 600, stretch },
            { 640, band }, { 1790, band }, { 1800, nap }, { 5000, nap } });
    EXPECT_FALSE(ladder.stretchArmed);
    EXPECT_EQ(ladder.lastIdleSeconds, 5000);
}

TEST(IdleLadder, ReArmsTheStretchWhenTheUserComesBack)
{
    IdleLadder ladder;
    expectSteps(ladder, { { 620, stretch }, { 640, band }, { 200, none }, { 400, soft }, { 700, stretch } });
}

TEST(IdleLadder, ASmallerIdleValueReArmsEvenWithinTheBand)
{
    IdleLadder ladder;
    expectSteps(ladder, { { 620, stretch }, { 700, band }, { 650, stretch }, { 660, band } });
}

TEST(IdleLadder, ResetStartsOverAndTheNextStepComparesAgainstZero)
{
    IdleLadder ladder;
    expectSteps(ladder, { { 900, stretch }, { 2000, nap }, { 2000, none, true } });
    EXPECT_TRUE(ladder.stretchArmed);
    EXPECT_EQ(ladder.lastIdleSeconds, 0);
    // 640 is above the 0 stored by the reset, and the reset armed the stretch.
    expectSteps(ladder, { { 640, stretch }, { 10, none, true }, { 100, none } });
}

TEST(IdleLadder, AJumpStraightIntoTheNapFiresNoStretch)
{
    IdleLadder fresh;
    expectSteps(fresh, { { 2000, nap }, { 2100, nap } });
    EXPECT_FALSE(fresh.stretchArmed);

    IdleLadder fromSoft;
    expectSteps(fromSoft, { { 500, soft }, { 1800, nap }, { 1000, stretch } });
}

TEST(IdleLadder, AnIdleValueThatIsNotANumberCountsAsANap)
{
    IdleLadder ladder;
    expectSteps(ladder, { { std::numeric_limits<double>::quiet_NaN(), nap } });
    EXPECT_FALSE(ladder.stretchArmed);
}
