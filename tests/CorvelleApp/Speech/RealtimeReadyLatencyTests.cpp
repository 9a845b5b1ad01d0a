#include "CorvelleApp/Speech/RealtimeReadyLatency.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RealtimeReadyLatency, KeepsWholeMillisecondsRoundedHalfAwayFromZeroAndNeverBelowZero)
{
    struct Case {
        double seconds;
        std::optional<std::int64_t> ms;
    } cases[] = {
        { 0.0, 0 },
        { 0.2504, 250 },
        { 0.2505, 251 },
        { 1.0, 1000 },
        { 0.0004, 0 },
        { -0.3, 0 },
        { 1e30, std::numeric_limits<std::int64_t>::max() },
        { std::numeric_limits<double>::infinity(), std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvelleApp::realtimeReadyMilliseconds(c.seconds), c.ms) << c.seconds;
    }
}
