#include "Support/SerialQueue.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Support::ManualClock;
using Support::ScheduledWork;
using Support::SerialQueue;

TEST(SerialQueue, RunsWorkOneAtATimeInPostingOrder)
{
    SerialQueue queue("com.corvelle.test");
    std::vector<int> ran; // touched only on the queue
    std::atomic<int> active = 0;
    std::atomic<int> mostActive = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                queue.async([&, t, i] {
                    mostActive = std::max(mostActive.load(), ++active);
                    ran.push_back(t * 1000 + i);
                    --active;
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    const auto result = queue.sync([&] { return ran; });
    ASSERT_EQ(result.size(), 800u);
    std::vector<int> last(4, -1);
    for (int value : result) {
        EXPECT_GT(value % 1000, last[value / 1000]) << "out of order: " << value;
        last[value / 1000] = value % 1000;
    }
    EXPECT_EQ(mostActive, 1);
}

TEST(SerialQueue, SyncRunsAfterEarlierWorkAndReturnsItsValueOrRethrows)
{
    SerialQueue queue("com.corvelle.test");
    std::string log;
    queue.async([&] { log += "a"; });
    EXPECT_EQ(queue.sync([&] { return log + "b"; }), "ab");

    auto owned = queue.sync([] { return std::make_unique<int>(7); });
    EXPECT_EQ(*owned, 7);

    int ran = 0;
    queue.sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    EXPECT_THROW(queue.sync([]() -> int { throw std::out_of_range("no row"); }), std::out_of_range);
    EXPECT_EQ(queue.sync([] { return 1; }), 1) << "the queue keeps working after an exception";
}

TEST(SerialQueue, KnowsWhetherTheCallerRunsOnIt)
{
    SerialQueue queue("com.corvelle.test");
    SerialQueue other("com.corvelle.other");
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
    EXPECT_FALSE(other.sync([&] { return queue.isCurrent(); }));
    EXPECT_EQ(queue.label(), "com.corvelle.test");
}

#ifndef NDEBUG
TEST(SerialQueueDeathTest, RefusesASyncFromItsOwnThreadInsteadOfDeadlocking)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SerialQueue queue("com.corvelle.test");
            queue.sync([&] { queue.sync([] {}); });
        },
        "sync called from the queue's own thread");
}
#endif

TEST(SerialQueue, DelayedWorkFiresInDueOrderWhenTheManualClockReachesItAndNeverEarly)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue("com.corvelle.test", clock);
    std::vector<std::string> fired; // touched only on the queue
    auto record = [&](std::string name) { return [&fired, name] { fired.push_back(name); }; };
    queue.asyncAfter(30s, record("30s"));
    queue.asyncAfter(10s, record("10s first"));
    queue.asyncAfter(20s, record("20s"));
    queue.asyncAfter(10s, record("10s second"));
    auto firedNow = [&] { return queue.sync([&] { return fired; }); };

    clock->advance(10s - 1ns);
    EXPECT_TRUE(firedNow().empty());
    clock->advance(1ns);
    EXPECT_EQ(firedNow(), (std::vector<std::string> { "10s first", "10s second" }));
    clock->advance(25s);
    EXPECT_EQ(firedNow(), (std::vector<std::string> { "10s first", "10s second", "20s", "30s" }));
}

TEST(SerialQueue, DueWorkRunsBeforeWorkPostedAfterTheAdvance)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue("com.corvelle.test", clock);
    std::vector<std::string> ran;
    queue.asyncAfter(1s, [&] { ran.push_back("delayed"); });
    queue.async([&] { ran.push_back("before"); });
    clock->advance(1s);
    queue.async([&] { ran.push_back("after"); });
    queue.sync([] {});
    EXPECT_EQ(ran, (std::vector<std::string> { "before", "delayed", "after" }));
}

TEST(SerialQueue, CancelledDelayedWorkNeverRuns)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue("com.corvelle.test", clock);
    std::vector<std::string> ran;
    ScheduledWork cancelledEarly = queue.asyncAfter(1s, [&] { ran.push_back("cancelled early"); });
    ScheduledWork cancelledWhenDue = queue.asyncAfter(2s, [&] { ran.push_back("cancelled when due"); });
    ScheduledWork kept = queue.asyncAfter(2s, [&] { ran.push_back("kept"); });
    EXPECT_TRUE(cancelledEarly.cancel());
    EXPECT_FALSE(cancelledEarly.cancel());

    // Hold the queue so the due work is queued, then cancel it before it can start.
    std::latch holding(1);
    std::latch release(1);
    queue.async([&] {
        holding.count_down();
        release.wait();
    });
    holding.wait();
    clock->advance(2s);
    EXPECT_TRUE(cancelledWhenDue.cancel());
    release.count_down();
    queue.sync([] {});

    EXPECT_EQ(ran, std::vector<std::string> { "kept" });
    EXPECT_FALSE(kept.cancel()) << "work that has run can no longer be cancelled";
    EXPECT_FALSE(ScheduledWork().cancel());
}

TEST(SerialQueue, DelayedWorkMayBeCancelledFromTheQueueItself)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue("com.corvelle.test", clock);
    int ran = 0;
    ScheduledWork later = queue.asyncAfter(5s, [&] { ++ran; });
    EXPECT_TRUE(queue.sync([&] { return later.cancel(); }));
    clock->advance(5s);
    queue.sync([] {});
    EXPECT_EQ(ran, 0);
}

TEST(SerialQueue, WorkWithoutAPositiveDelayRunsInTurnWithoutAnAdvance)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue("com.corvelle.test", clock);
    std::vector<std::string> ran;
    queue.async([&] { ran.push_back("first"); });
    queue.asyncAfter(0s, [&] { ran.push_back("no delay"); });
    queue.asyncAfter(-1s, [&] { ran.push_back("past"); });
    queue.sync([] {});
    EXPECT_EQ(ran, (std::vector<std::string> { "first", "no delay", "past" }));
}

TEST(SerialQueue, DelayedWorkFiresOnTheSystemClock)
{
    SerialQueue queue("com.corvelle.test");
    std::latch fired(1);
    std::atomic<bool> ranOnQueue = false;
    queue.asyncAfter(1ms, [&] {
        ranOnQueue = queue.isCurrent();
        fired.count_down();
    });
    fired.wait();
    EXPECT_TRUE(ranOnQueue);
}

TEST(SerialQueue, DestructionRunsQueuedWorkAndDropsDelayedWorkNotYetDue)
{
    auto clock = std::make_shared<ManualClock>();
    std::vector<std::string> ran;
    std::latch release(1);
    ScheduledWork delayed;
    {
        SerialQueue queue("com.corvelle.test", clock);
        queue.async([&] { release.wait(); });
        queue.async([&] {
            ran.push_back("queued");
            queue.async([&] { ran.push_back("posted by queued work"); });
        });
        delayed = queue.asyncAfter(1s, [&] { ran.push_back("delayed"); });
        release.count_down();
    }
    clock->advance(1s);
    EXPECT_EQ(ran, (std::vector<std::string> { "queued", "posted by queued work" }));
}

TEST(SerialQueue, MayBeReleasedByItsLastOwnerOnItsOwnThreadAndStillRunsWhatIsQueued)
{
    // The first closure ends up holding the last owner, so the queue is destroyed when that
    // closure is released on the queue's own thread: it must neither join itself nor drop the
    // work queued behind.
    struct LastOwner {
        std::shared_ptr<SerialQueue> queue;
        ~LastOwner() { queue.reset(); }
    };
    auto queue = std::make_shared<SerialQueue>("com.corvelle.test");
    auto owner = std::make_shared<LastOwner>();
    owner->queue = queue;
    std::latch othersReleased(1);
    std::latch queuedRan(1);
    std::thread::id firstThread;
    std::thread::id queuedThread;
    queue->async([owner, &othersReleased, &firstThread] {
        firstThread = std::this_thread::get_id();
        othersReleased.wait();
    });
    queue->async([&queuedRan, &queuedThread] {
        queuedThread = std::this_thread::get_id();
        queuedRan.count_down();
    });
    owner.reset();
    queue.reset();
    othersReleased.count_down();
    queuedRan.wait();
    EXPECT_EQ(queuedThread, firstThread);
    EXPECT_NE(queuedThread, std::this_thread::get_id());
}
