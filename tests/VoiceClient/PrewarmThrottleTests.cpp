#include <gtest/gtest.h>

#include <chrono>

#include "Support/Clock.h"
#include "VoiceClient/PrewarmThrottle.h"

using namespace std::chrono_literals;

namespace {

TEST(PrewarmThrottle, LetsOneWarmUpThroughPerInterval)
{
    Support::ManualClock clock;
    VoiceClient::PrewarmThrottle throttle(60s);
    const auto start = clock.monotonicNow();

    struct Step {
        std::chrono::milliseconds at;
        bool fires;
    };
    // The call at 60 s resets the window, so 100 s is still inside it.
    const Step steps[]
        = { { 0ms, true }, { 30s, false }, { 59'900ms, false }, { 60s, true }, { 100s, false }, { 120s, true } };
    for (const auto& step : steps) {
        clock.advance(start + step.at - clock.monotonicNow());
        EXPECT_EQ(throttle.shouldFire(clock.monotonicNow()), step.fires) << step.at.count() << " ms";
    }
    EXPECT_EQ(throttle.last(), start + 120s);
}

TEST(PrewarmThrottle, HoldsBackATimeBeforeTheLastWarmUpUntilTheIntervalHasPassed)
{
    VoiceClient::PrewarmThrottle throttle(60s);
    const VoiceClient::PrewarmThrottle::Instant base {};
    const auto last = base + 1000s;
    EXPECT_TRUE(throttle.shouldFire(last));
    EXPECT_FALSE(throttle.shouldFire(last - 10s));
    EXPECT_FALSE(throttle.shouldFire(last - 500s));
    EXPECT_EQ(throttle.last(), last);
    EXPECT_TRUE(throttle.shouldFire(last + 60s));
}

} // namespace
