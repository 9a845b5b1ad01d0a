#include "AppCore/SleepScheduleRule.h"

#include <gtest/gtest.h>

using namespace AppCore;
using Support::Calendar;
using Support::Date;

TEST(SleepScheduleRule, SleepsThroughTheNightAndUntilTheFirstInputAfterSix)
{
    const auto berlin = Calendar::named("Europe/Berlin");
    auto at = [&](unsigned day, unsigned hour, unsigned minute = 0) { return berlin.date(2026, 3, day, hour, minute); };
    struct Case {
        const char* what;
        Date now;
        Date lastInput;
        bool asleep;
    };
    const Case cases[] = {
        { "before six, just used", at(4, 5, 59), at(4, 5, 58), true },
        { "just after midnight", at(4, 0, 1), at(4, 0, 0), true },
        { "six, untouched since half past five", at(4, 6), at(4, 5, 30), true },
        { "six, touched at six", at(4, 6), at(4, 6), false },
        { "afternoon, untouched since last night", at(4, 14), at(3, 23), true },
        { "afternoon, touched in the morning", at(4, 14), at(4, 8), false },
        { "just after six, last touched just before", at(4, 6).addingSeconds(1e-6), at(4, 6).addingSeconds(-1e-6),
            true },
    };
    const SleepScheduleRule rule;
    for (const auto& c : cases)
        EXPECT_EQ(rule.isAsleep(c.now, berlin, c.lastInput), c.asleep) << c.what;
}

TEST(SleepScheduleRule, CountsSixElapsedHoursFromTheStartOfTheDayInTheGivenZone)
{
    // Europe/Berlin springs forward at 02:00 on 2026-03-29: six hours after midnight is
    // 07:00 on the wall clock that day.
    const auto berlin = Calendar::named("Europe/Berlin");
    const SleepScheduleRule rule;
    const auto lateNight = berlin.date(2026, 3, 28, 23);
    EXPECT_TRUE(rule.isAsleep(berlin.date(2026, 3, 29, 6, 30), berlin, lateNight));
    EXPECT_FALSE(rule.isAsleep(berlin.date(2026, 3, 29, 7, 0), berlin, berlin.date(2026, 3, 29, 7, 0)));

    // 07:00 in Berlin is 01:00 in New York, still night there.
    const auto morning = berlin.date(2026, 3, 4, 7);
    EXPECT_FALSE(rule.isAsleep(morning, berlin, morning));
    EXPECT_TRUE(rule.isAsleep(morning, Calendar::named("America/New_York"), morning));
}
