#include "Support/ClockSleeper.h"
#include "Support/Sleeper.h"
#include "Support/SkippableClock.h"

#include <chrono>
#include <atomic>
#include <latch>
#include <memory>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Support::ClockSleeper;
using Support::ManualClock;
using Support::ManualSleeper;
using Support::SystemSleeper;

namespace {

// A day's sleep on another thread, woken by a stop request: it ends at once, reported cut short.
bool aStoppedDaysSleep(Support::Sleeper& sleeper)
{
    std::stop_source stop;
    bool result = true;
    std::latch started(1);
    std::thread sleeping([&] {
        started.count_down();
        result = sleeper.sleep(24h, stop.get_token());
    });
    started.wait();
    stop.request_stop();
    sleeping.join();
    return result;
}

} // namespace

TEST(ManualSleeper, ASleepEndsWhenTheClockReachesItsDeadlineAndNotBefore)
{
    auto clock = std::make_shared<ManualClock>();
    ManualSleeper sleeper(clock);
    bool shortResult = false;
    bool longResult = false;
    std::jthread shortSleep([&] { shortResult = sleeper.sleep(5s, {}); });
    std::jthread longSleep([&] { longResult = sleeper.sleep(10s, {}); });
    sleeper.waitForSleepers(2);

    clock->advance(4999ms);
    EXPECT_EQ(sleeper.sleepingCount(), 2u);
    clock->advance(1ms);
    shortSleep.join();
    EXPECT_TRUE(shortResult);
    EXPECT_EQ(sleeper.sleepingCount(), 1u);

    clock->advance(6s);
    longSleep.join();
    EXPECT_TRUE(longResult);
    EXPECT_EQ(sleeper.sleepingCount(), 0u);
}

TEST(ManualSleeper, AStopRequestWakesABlockedSleepAndReportsItCutShort)
{
    auto clock = std::make_shared<ManualClock>();
    ManualSleeper sleeper(clock);
    bool result = true;
    std::jthread sleeping([&](std::stop_token stop) { result = sleeper.sleep(1h, stop); });
    sleeper.waitForSleepers(1);
    sleeping.request_stop();
    sleeping.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(sleeper.sleepingCount(), 0u);
}

TEST(ManualSleeper, RecordsEveryDurationAskedForAndRefusesAnAlreadyStoppedSleep)
{
    auto clock = std::make_shared<ManualClock>();
    ManualSleeper sleeper(clock);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(sleeper.sleep(3s, stopped.get_token()));
    EXPECT_TRUE(sleeper.sleep(0s, {}));
    EXPECT_EQ(sleeper.requestedDurations(), (std::vector<Support::Clock::Duration> { 3s, 0s }));
}

TEST(SystemSleeper, AStopRequestWakesALongSleep)
{
    SystemSleeper sleeper;
    EXPECT_FALSE(aStoppedDaysSleep(sleeper));
}

TEST(SystemSleeper, ReportsAShortSleepCompleteAndAStoppedOneCutShort)
{
    SystemSleeper sleeper;
    EXPECT_TRUE(sleeper.sleep(1ms, {}));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(sleeper.sleep(24h, stop.get_token()));
}

// A day's sleep on a skippable clock ends with the skip that passes its deadline, reported whole:
// the skips go on until the sleep, wherever it began, has been passed.
TEST(ClockSleeper, ASkipPastTheDeadlineEndsTheSleepAsIfItsTimeHadPassed)
{
    auto clock = std::make_shared<Support::SkippableClock>();
    ClockSleeper sleeper(clock);
    std::atomic<bool> done = false;
    bool result = false;
    std::thread sleeping([&] {
        result = sleeper.sleep(24h, {});
        done = true;
    });
    while (!done) {
        clock->skip(24h);
        std::this_thread::yield();
    }
    sleeping.join();
    EXPECT_TRUE(result);
}

TEST(ClockSleeper, AStopRequestWakesALongSleepAndAShortOneCompletesOnTheSystemClock)
{
    ClockSleeper sleeper(std::make_shared<Support::SystemClock>());
    EXPECT_TRUE(sleeper.sleep(1ms, {}));
    EXPECT_FALSE(aStoppedDaysSleep(sleeper));
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(sleeper.sleep(24h, stopped.get_token()));
}
