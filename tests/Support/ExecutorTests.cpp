#include "Support/Executor.h"
#include "Support/ExecutorShutdown.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Support::InlineExecutor;
using Support::TaskHandle;
using Support::ThreadPoolExecutor;

namespace {

// Blocks until stop is requested on `stop`; returns true when it was.
bool waitForStop(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wakeup;
    std::unique_lock lock(mutex);
    wakeup.wait(lock, stop, [] { return false; });
    return stop.stop_requested();
}

} // namespace

TEST(ThreadPoolExecutor, RunsWorkOffTheCallersThreadAndWaitReturnsOnceItIsDone)
{
    ThreadPoolExecutor executor;
    std::latch release(1);
    std::thread::id worker;
    auto handle = executor.spawn([&](std::stop_token) {
        release.wait();
        worker = std::this_thread::get_id();
    });
    EXPECT_FALSE(handle.isDone());
    release.count_down();
    handle.wait();
    EXPECT_TRUE(handle.isDone());
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(ThreadPoolExecutor, AStopRequestThroughAnyCopyOfTheHandleReachesTheWork)
{
    ThreadPoolExecutor executor;
    std::atomic<bool> sawStop = false;
    TaskHandle handle = executor.spawn([&](std::stop_token stop) { sawStop = waitForStop(stop); });
    TaskHandle copy = handle;
    copy.requestStop();
    handle.wait();
    EXPECT_TRUE(sawStop);
}

TEST(ThreadPoolExecutor, WorkWaitingOnOtherWorkNeverStarvesThePool)
{
    // Every piece waits until all have started: a pool that queued work behind its one idle
    // thread would never finish.
    ThreadPoolExecutor executor(1);
    constexpr int pieces = 6;
    std::latch allStarted(pieces);
    std::vector<TaskHandle> handles;
    for (int i = 0; i < pieces; ++i) {
        handles.push_back(executor.spawn([&](std::stop_token) { allStarted.arrive_and_wait(); }));
    }
    for (const auto& handle : handles) {
        handle.wait();
    }
    for (const auto& handle : handles) {
        EXPECT_TRUE(handle.isDone());
    }
}

TEST(ThreadPoolExecutor, DestructionStopsRunningWorkAndWaitsForIt)
{
    std::atomic<int> stopped = 0;
    std::latch running(3);
    std::vector<TaskHandle> handles;
    {
        ThreadPoolExecutor executor(2);
        for (int i = 0; i < 3; ++i) {
            handles.push_back(executor.spawn([&](std::stop_token stop) {
                running.count_down();
                if (waitForStop(stop)) {
                    ++stopped;
                }
            }));
        }
        running.wait();
    }
    EXPECT_EQ(stopped, 3);
    for (const auto& handle : handles) {
        EXPECT_TRUE(handle.isDone());
    }
}

TEST(ThreadPoolExecutor, WorkSpawnedDuringShutdownStillRunsWithStopRequested)
{
    std::atomic<bool> innerRan = false;
    std::atomic<bool> innerStopped = false;
    std::latch running(1);
    {
        auto executor = std::make_shared<ThreadPoolExecutor>();
        executor->spawn([&, pool = executor.get()](std::stop_token stop) {
            running.count_down();
            waitForStop(stop);
            pool->spawn([&](std::stop_token innerStop) {
                innerStopped = innerStop.stop_requested();
                innerRan = true;
            });
        });
        running.wait();
    }
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(innerStopped);
}

TEST(InlineExecutor, RunsTheWorkOnTheCallersThreadBeforeSpawnReturns)
{
    InlineExecutor executor;
    std::thread::id worker;
    bool stopSeen = true;
    auto handle = executor.spawn([&](std::stop_token stop) {
        worker = std::this_thread::get_id();
        stopSeen = stop.stop_requested();
    });
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(worker, std::this_thread::get_id());
    EXPECT_FALSE(stopSeen);
    handle.wait();
}

TEST(TaskHandle, AnEmptyHandleIsDoneAndIgnoresStopRequests)
{
    TaskHandle empty;
    empty.requestStop();
    empty.wait();
    EXPECT_TRUE(empty.isDone());
}

TEST(ThreadPoolExecutor, ItsThreadsFindATokenThatOnlyItsShutdownStops)
{
    EXPECT_FALSE(Support::executorShutdownToken().has_value()) << "a thread of no pool";
    std::promise<std::optional<std::stop_token>> inline_;
    InlineExecutor().spawn([&](std::stop_token) { inline_.set_value(Support::executorShutdownToken()); });
    EXPECT_FALSE(inline_.get_future().get().has_value()) << "inline work runs on the caller's thread";

    std::promise<bool> stillRunningAfterItsOwnStop;
    std::promise<bool> stoppedAtShutdown;
    std::latch ownStopSeen(1);
    std::latch shuttingDown(1);
    {
        ThreadPoolExecutor pool(2);
        auto task = pool.spawn([&](std::stop_token own) {
            const auto shutdown = Support::executorShutdownToken();
            waitForStop(own);
            stillRunningAfterItsOwnStop.set_value(shutdown && !shutdown->stop_requested());
            ownStopSeen.count_down();
            shuttingDown.wait();
            stoppedAtShutdown.set_value(shutdown && waitForStop(*shutdown));
        });
        task.requestStop();
        ownStopSeen.wait();
        EXPECT_TRUE(stillRunningAfterItsOwnStop.get_future().get()) << "a task's own stop";
        shuttingDown.count_down();
    }
    EXPECT_TRUE(stoppedAtShutdown.get_future().get());
}

// Ten pieces given while the first is held run after it, one at a time and in their order, on
// the pool's threads; their results come back in that order too.
TEST(SerialExecutor, RunsItsPiecesOneAtATimeInTheOrderTheyCame)
{
    auto pool = std::make_shared<Support::ThreadPoolExecutor>(4);
    Support::SerialExecutor lane(pool);
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int running = 0;
    int mostAtOnce = 0;
    std::vector<int> order;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> offTheCaller { true };
    std::vector<Support::TaskHandle> handles;
    for (int n = 0; n < 10; ++n) {
        handles.push_back(lane.spawn([&, n](std::stop_token) {
            offTheCaller = offTheCaller && std::this_thread::get_id() != caller;
            std::unique_lock lock(mutex);
            mostAtOnce = std::max(mostAtOnce, ++running);
            if (n == 0) {
                changed.wait(lock, [&] { return released; });
            }
            order.push_back(n);
            --running;
        }));
    }
    EXPECT_FALSE(handles.back().isDone());
    {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty()) << "nothing overtakes the held first piece";
        released = true;
    }
    changed.notify_all();
    handles.back().wait();
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(offTheCaller);
    for (const auto& handle : handles) {
        EXPECT_TRUE(handle.isDone());
    }
}

// A stop asked of one piece reaches that piece only.
TEST(SerialExecutor, AStopAskedOfOnePieceReachesThatPieceOnly)
{
    Support::SerialExecutor lane(std::make_shared<Support::ThreadPoolExecutor>(2));
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> seen;
    const auto note = [&](const char* name, std::stop_token stop) {
        const std::lock_guard lock(mutex);
        seen.push_back(std::string(name) + (stop.stop_requested() ? " stopped" : ""));
    };
    lane.spawn([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        lock.unlock();
        note("first", stop);
    });
    const auto second = lane.spawn([&](std::stop_token stop) { note("second", stop); });
    const auto third = lane.spawn([&](std::stop_token stop) { note("third", stop); });
    second.requestStop();
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    third.wait();
    EXPECT_EQ(seen, (std::vector<std::string> { "first", "second stopped", "third" }));
}

// The pool's shutdown stops the piece that runs and still runs every piece waiting in the lane,
// each with its token stopped, so none is lost unsettled.
TEST(SerialExecutor, ThePoolsShutdownRunsEveryWaitingPieceWithItsTokenStopped)
{
    auto pool = std::make_shared<Support::ThreadPoolExecutor>(2);
    auto lane = std::make_shared<Support::SerialExecutor>(pool);
    std::mutex mutex;
    std::condition_variable_any changed;
    bool firstStarted = false;
    std::vector<std::string> seen;
    lane->spawn([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        firstStarted = true;
        changed.notify_all();
        changed.wait(lock, stop, [] { return false; });
        seen.push_back(stop.stop_requested() ? "first stopped" : "first");
    });
    for (const char* name : { "second", "third" }) {
        lane->spawn([&, name](std::stop_token stop) {
            const std::lock_guard lock(mutex);
            seen.push_back(std::string(name) + (stop.stop_requested() ? " stopped" : ""));
        });
    }
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstStarted; });
    }
    lane.reset();
    pool.reset();
    EXPECT_EQ(seen, (std::vector<std::string> { "first stopped", "second stopped", "third stopped" }));
}
