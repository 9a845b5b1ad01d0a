#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Kit/DisplayFormatting.h"

namespace {

using namespace CorvelleUI::DisplayFormatting;

TEST(DisplayFormatting, TellsWhenByTheCalendarsDaysNotBySpansOfADay)
{
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    const auto now = berlin.date(2026, 3, 12, 8, 15);
    struct Case {
        Support::Date date;
        std::string expected;
    };
    const std::vector<Case> cases {
        { berlin.date(2026, 3, 12, 7, 2), "7:02 AM" },
        { berlin.date(2026, 3, 12, 0, 0), "12:00 AM" },
        { berlin.date(2026, 3, 12, 12, 30), "12:30 PM" },
        // Later today is still today.
        { berlin.date(2026, 3, 12, 23, 59, 59), "11:59 PM" },
        { berlin.date(2026, 3, 11, 23, 59), "Yesterday" },
        { berlin.date(2026, 3, 11, 0, 0), "Yesterday" },
        { berlin.date(2026, 3, 10, 23, 59), "Mar 10" },
        // No year, also for other years and for later days.
        { berlin.date(2025, 12, 5, 9, 0), "Dec 5" },
        { berlin.date(2026, 3, 13, 0, 0), "Mar 13" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(relativeTimeLabel(entry.date, now, berlin), entry.expected) << entry.date.iso8601();
}

TEST(DisplayFormatting, FollowsTheCalendarsZoneForTheDayAndThePrintedTime)
{
    // 23:30 UTC on 11 March is already 12 March in Berlin and still 11 March in New York.
    const auto instant = Support::Date::parseIso8601("2026-03-11T23:30:00Z").value();
    const auto now = Support::Date::parseIso8601("2026-03-12T09:00:00Z").value();
    EXPECT_EQ(relativeTimeLabel(instant, now, Support::Calendar::named("Europe/Berlin")), "12:30 AM");
    EXPECT_EQ(relativeTimeLabel(instant, now, Support::Calendar::named("America/New_York")), "Yesterday");
    EXPECT_EQ(relativeTimeLabel(instant, now, Support::Calendar::named("Pacific/Kiritimati")), "1:30 PM");
    // Across the night the clocks went forward: the day before still counts as yesterday.
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    EXPECT_EQ(relativeTimeLabel(berlin.date(2026, 3, 28, 23, 30), berlin.date(2026, 3, 29, 3, 5), berlin), "Yesterday");
    EXPECT_EQ(relativeTimeLabel(berlin.date(2026, 3, 29, 0, 30), berlin.date(2026, 3, 29, 23, 5), berlin), "12:30 AM");
}

TEST(DisplayFormatting, GroupsThousandsWithCommas)
{
    const std::vector<std::pair<std::int64_t, std::string>> cases {
        { 0, "0" },
        { 999, "999" },
        { 1000, "1,000" },
        { 1234567, "1,234,567" },
        { -1234, "-1,234" },
        { -999, "-999" },
        { std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807" },
        { std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808" },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(groupedNumberString(value), expected) << value;
}

TEST(DisplayFormatting, WritesDurationsInHoursAndRoundedMinutes)
{
    const std::vector<std::pair<double, std::string>> cases {
        { 0, "0m" },
        { 29, "0m" },
        { 30, "1m" },
        { 2700, "45m" },
        { 3570, "1h 0m" },
        { 3600, "1h 0m" },
        { 3900, "1h 5m" },
        { 93780, "26h 3m" },
        { std::numeric_limits<double>::quiet_NaN(), "0m" },
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(hoursMinutesLabel(seconds), expected) << seconds;
    // However long, a label and never a wrapped count.
    EXPECT_EQ(hoursMinutesLabel(std::numeric_limits<double>::infinity()), "0m");
    EXPECT_EQ(hoursMinutesLabel(1e300).front(), '1');
}

} // namespace
