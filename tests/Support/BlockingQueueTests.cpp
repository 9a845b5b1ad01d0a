#include "Support/BlockingQueue.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Support::BlockingQueue;

TEST(BlockingQueue, HandsOutValuesInOrderAndKeepsThemThroughTheCloseThatRefusesLaterPushes)
{
    BlockingQueue<std::string> queue;
    EXPECT_TRUE(queue.push("one"));
    EXPECT_TRUE(queue.push("two"));
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue.close());
    EXPECT_FALSE(queue.close()) << "only the first close closes";
    EXPECT_FALSE(queue.push("three"));
    EXPECT_TRUE(queue.isClosed());
    EXPECT_EQ(queue.pop(), "one");
    EXPECT_EQ(queue.tryPop(), "two");
    EXPECT_EQ(queue.pop(), std::nullopt);
    EXPECT_EQ(queue.popFor(std::chrono::hours(1)), std::nullopt) << "a closed empty queue answers at once";
}

// Each way a pop that finds the queue empty ends without a value, and that a value there wins.
TEST(BlockingQueue, AnEmptyPopEndsOnItsStopItsDeadlineOrTheCloseAndAValueThereComesFirst)
{
    BlockingQueue<int> queue;
    EXPECT_EQ(queue.tryPop(), std::nullopt);
    EXPECT_EQ(queue.popUntil(std::chrono::steady_clock::now() - std::chrono::seconds(1)), std::nullopt);

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(queue.pop(stopped.get_token()), std::nullopt);
    queue.push(7);
    EXPECT_EQ(queue.pop(stopped.get_token()), 7) << "a value there is handed out despite the stop";
    queue.push(8);
    EXPECT_EQ(queue.popUntil(std::chrono::steady_clock::now() - std::chrono::seconds(1)), 8);
    EXPECT_FALSE(queue.isClosed());
}

// A pop waiting on another thread is woken by a push, by a stop request and by the close.
TEST(BlockingQueue, AWaitingPopWakesForAPushAStopAndTheClose)
{
    enum class Wake { push, stop, close };
    for (const auto wake : { Wake::push, Wake::stop, Wake::close }) {
        BlockingQueue<int> queue;
        std::stop_source stop;
        auto popped = std::async(std::launch::async, [&] { return queue.pop(stop.get_token()); });
        switch (wake) {
        case Wake::push:
            queue.push(42);
            break;
        case Wake::stop:
            stop.request_stop();
            break;
        case Wake::close:
            queue.close();
            break;
        }
        EXPECT_EQ(popped.get(), wake == Wake::push ? std::optional<int>(42) : std::nullopt)
            << static_cast<int>(wake);
    }
}

TEST(BlockingQueue, ManyProducersLoseNothing)
{
    BlockingQueue<int> queue;
    constexpr int producers = 8;
    constexpr int each = 1000;
    std::vector<std::jthread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int n = 0; n < each; ++n) {
                queue.push(p * each + n);
            }
        });
    }
    std::vector<bool> seen(producers * each, false);
    for (int n = 0; n < producers * each; ++n) {
        const auto value = queue.pop();
        ASSERT_TRUE(value.has_value());
        EXPECT_FALSE(seen[*value]);
        seen[*value] = true;
    }
    EXPECT_EQ(queue.tryPop(), std::nullopt);
}
