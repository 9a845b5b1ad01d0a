#include "AppCore/AbsenceRule.h"

#include <limits>

#include <gtest/gtest.h>

using namespace AppCore;

TEST(AbsenceRule, CountsSeventyTwoHoursOrMoreAsALongAbsence)
{
    struct Case {
        double hours;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { 71.99, std::nullopt },
        { 72.0, 72.0 },
        { 200, 200 },
        { 0, std::nullopt },
        { -5, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() },
    };
    const AbsenceRule rule;
    for (const auto& c : cases)
        EXPECT_EQ(rule.evaluate(c.hours), c.expected) << c.hours;
}
