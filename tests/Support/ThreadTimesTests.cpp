#include "Support/ThreadTimes.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

#include <sched.h>

#include <gtest/gtest.h>

TEST(ThreadTimes, ReadsTheTimesRunAndWaitedFromTheSchedulersStatistics)
{
    struct Case {
        const char* text;
        std::optional<std::pair<long long, long long>> times;
    };
    const std::vector<Case> cases {
        { "1311055 5644248 3\n", std::pair(1311055, 5644248) },
        { "0 0 0", std::pair(0, 0) },
        { "12 34\n", std::pair(12, 34) },
        { "12 34", std::pair(12, 34) },
        { "", std::nullopt },
        { "\n", std::nullopt },
        { "12\n", std::nullopt },
        { " 12 34 1", std::nullopt },
        { "12  34 1", std::nullopt },
        { "12 -34 1", std::nullopt },
        { "12 3x4 1", std::nullopt },
        { "12 99999999999999999999 1", std::nullopt },
        { "99999999999999999999 12 1", std::nullopt },
        { "-1 12 1", std::nullopt },
    };
    for (const auto& test : cases) {
        const auto times = Support::ThreadTimes::fromSchedulerStatistics(test.text);
        ASSERT_EQ(times.has_value(), test.times.has_value()) << "'" << test.text << "'";
        if (times) {
            EXPECT_EQ(times->ran.count(), test.times->first) << test.text;
            EXPECT_EQ(times->waited.count(), test.times->second) << test.text;
        }
    }
}

// On the kernel the suites run on: a thread that shares one processor with two that never yield
// waits for it, and the reading says so.
TEST(ThreadTimes, CountTheTimeThisThreadWaitedForABusyProcessorApartFromTheTimeItRan)
{
    const auto before = Support::ThreadTimes::ofThisThread();
    ASSERT_TRUE(before.has_value()) << "this kernel keeps no scheduler statistics in /proc/thread-self/schedstat";
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    int processor = 0;
    while (processor < CPU_SETSIZE && !CPU_ISSET(processor, &mine)) {
        ++processor;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> stop { false };
    {
        // Made while this thread is bound to the one processor, so they are bound to it too.
        std::vector<std::jthread> spinners;
        for (int i = 0; i < 2; ++i) {
            spinners.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        stop = true;
    }
    ::sched_setaffinity(0, sizeof mine, &mine);
    const auto after = Support::ThreadTimes::ofThisThread();
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(after->waited - before->waited, std::chrono::milliseconds(50));
    // Three threads shared the processor for 300 ms: this one cannot have run for all of it.
    EXPECT_LT(after->ran - before->ran, std::chrono::milliseconds(250));
    EXPECT_GT(after->ran - before->ran, std::chrono::milliseconds(0));
}
