#include "Support/MainQueue.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Support::ManualMainQueue;

TEST(ManualMainQueue, RunsNothingUntilDrainedThenEverythingInPostingOrder)
{
    ManualMainQueue queue;
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("posted while draining"); });
    });
    queue.post([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.pendingCount(), 2u);

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string> { "first", "second", "posted while draining" }));
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(ManualMainQueue, TakesWorkFromOtherThreadsInTheOrderEachPostedIt)
{
    ManualMainQueue queue;
    std::vector<int> ran;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&queue, &ran, t] {
            for (int i = 0; i < 100; ++i) {
                queue.post([&ran, t, i] { ran.push_back(t * 1000 + i); });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(queue.drain(), 400u);
    std::vector<int> last(4, -1);
    for (int value : ran) {
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
    }
}

TEST(ManualMainQueue, AnExceptionFromWorkLeavesTheRestQueued)
{
    ManualMainQueue queue;
    int ran = 0;
    queue.post([] { throw std::runtime_error("boom"); });
    queue.post([&] { ++ran; });
    EXPECT_THROW(queue.drain(), std::runtime_error);
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, 1);
}
