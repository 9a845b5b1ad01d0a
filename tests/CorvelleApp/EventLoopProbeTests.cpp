#include "CorvelleApp/EventLoopProbe.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(EventLoopProbe, TakesAPeriodOfWholeMillisecondsFromOneToAThousandOnly)
{
    struct Case {
        const char* text;
        std::optional<int> milliseconds;
    };
    const std::vector<Case> cases {
        { "20", 20 },
        { "1", 1 },
        { "1000", 1000 },
        { "0", std::nullopt },
        { "1001", std::nullopt },
        { "-5", std::nullopt },
        { "", std::nullopt },
        { "20ms", std::nullopt },
        { " 20", std::nullopt },
        { "2.5", std::nullopt },
        { "99999999999999999999", std::nullopt },
    };
    for (const auto& test : cases) {
        const auto period = CorvelleApp::EventLoopProbe::periodFrom(test.text);
        ASSERT_EQ(period.has_value(), test.milliseconds.has_value()) << "'" << test.text << "'";
        if (period) {
            EXPECT_EQ(period->count(), *test.milliseconds) << test.text;
        }
    }
}
