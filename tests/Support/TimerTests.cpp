#include "Support/Timer.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Support::ManualClock;
using Support::SerialQueue;
using Support::Timer;

namespace {

struct TimerTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("com.corvelle.timer", clock);
    std::atomic<int> fires = 0;

    // Fires seen once the work the clock made due has run.
    int firesAfter(std::chrono::nanoseconds advance)
    {
        clock->advance(advance);
        queue->sync([] {});
        return fires;
    }
};

} // namespace

TEST_F(TimerTest, FiresOnEveryIntervalOnTheQueueAndNeverEarly)
{
    std::atomic<bool> onQueue = true;
    Timer timer(queue, 10s, [&] {
        onQueue = onQueue && queue->isCurrent();
        ++fires;
    });
    EXPECT_EQ(firesAfter(10s - 1ns), 0);
    EXPECT_EQ(firesAfter(1ns), 1);
    EXPECT_EQ(firesAfter(9s), 1);
    EXPECT_EQ(firesAfter(1s), 2);
    EXPECT_EQ(firesAfter(10s), 3);
    EXPECT_TRUE(onQueue);
}

TEST_F(TimerTest, AJumpPastSeveralIntervalsFiresOnceAndKeepsTheRhythm)
{
    Timer timer(queue, 10s, [&] { ++fires; });
    EXPECT_EQ(firesAfter(35s), 1);
    EXPECT_EQ(firesAfter(4s), 1);
    EXPECT_EQ(firesAfter(1s), 2) << "the next fire keeps to the 10 s rhythm, at 40 s";
}

TEST_F(TimerTest, NoFireAfterStopOrDestruction)
{
    Timer stopped(queue, 1s, [&] { ++fires; });
    {
        Timer destroyed(queue, 1s, [&] { fires += 100; });
    }
    EXPECT_EQ(firesAfter(1s), 1);
    stopped.stop();
    stopped.stop();
    EXPECT_EQ(firesAfter(5s), 1);
}

TEST_F(TimerTest, AFireMayStopItsOwnTimer)
{
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>(queue, 1s, [&] {
        ++fires;
        timer->stop();
    });
    EXPECT_EQ(firesAfter(1s), 1);
    EXPECT_EQ(firesAfter(3s), 1);
}

TEST_F(TimerTest, StopFromAnotherThreadWaitsForARunningFire)
{
    std::atomic<bool> running = false;
    std::latch entered(1);
    std::latch aboutToStop(1);
    std::latch proceed(1);
    Timer timer(queue, 1s, [&] {
        running = true;
        entered.count_down();
        proceed.wait();
        running = false;
    });
    clock->advance(1s);
    entered.wait();
    std::atomic<bool> runningWhenStopReturned = true;
    std::thread stopper([&] {
        aboutToStop.count_down();
        timer.stop();
        runningWhenStopReturned = running.load();
    });
    aboutToStop.wait();
    proceed.count_down();
    stopper.join();
    EXPECT_FALSE(runningWhenStopReturned);
}

TEST_F(TimerTest, RefusesAnIntervalThatIsNotPositive)
{
    EXPECT_THROW(Timer(queue, 0s, [] {}), std::invalid_argument);
    EXPECT_THROW(Timer(queue, -1s, [] {}), std::invalid_argument);
}
