#include "Support/Clock.h"

#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Support::Date;
using Support::ManualClock;
using Support::SystemClock;

TEST(ManualClock, StandsStillUntilAdvancedThenMovesBothReadingsTogether)
{
    const auto start = Date::fromSecondsSince1970(1'800'000'000);
    ManualClock clock(start);
    const auto monotonicStart = clock.monotonicNow();
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(clock.monotonicNow(), monotonicStart);

    clock.advance(1500ms);
    clock.advance(250us);
    EXPECT_EQ(clock.now(), start.addingSeconds(1.50025));
    EXPECT_EQ(clock.monotonicNow() - monotonicStart, 1500250us);
}

TEST(ManualClock, SettingTheDateLeavesTheMonotonicReadingAlone)
{
    ManualClock clock(Date::fromSecondsSince1970(1'800'000'000));
    const auto monotonicStart = clock.monotonicNow();
    const auto earlier = Date::fromSecondsSince1970(1'700'000'000);
    clock.setNow(earlier);
    EXPECT_EQ(clock.now(), earlier);
    EXPECT_EQ(clock.monotonicNow(), monotonicStart);
    clock.advance(2s);
    EXPECT_EQ(clock.now(), earlier.addingSeconds(2));
}

TEST(ManualClock, RefusesToGoBackwards)
{
    ManualClock clock;
    EXPECT_THROW(clock.advance(-1ns), std::invalid_argument);
    EXPECT_EQ(clock.now(), Date());
}

TEST(ManualClock, TellsJumpListenersAfterEachAdvanceUntilTheirTokenEnds)
{
    ManualClock clock;
    std::vector<Support::Clock::Instant> readings;
    auto token = clock.observeJumps([&] { readings.push_back(clock.monotonicNow()); });
    clock.advance(1s);
    clock.setNow(Date::fromSecondsSince1970(5));
    clock.advance(2s);
    token.cancel();
    clock.advance(3s);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[1] - readings[0], 2s);
}

TEST(SystemClock, ReadsTheSystemDateAndASteadyClockThatNeverJumps)
{
    SystemClock clock;
    const auto before = Date::now();
    const auto now = clock.now();
    const auto after = Date::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);

    const auto first = clock.monotonicNow();
    EXPECT_LE(first, clock.monotonicNow());
    EXPECT_FALSE(clock.observeJumps([] {}).isActive());
}
