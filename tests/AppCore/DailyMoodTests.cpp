#include "AppCore/DailyMood.h"

#include <gtest/gtest.h>

using namespace AppCore;
using Support::Calendar;

namespace AppCore {
void PrintTo(DailyMood mood, std::ostream* out)
{
    *out << toString(mood);
}
} // namespace AppCore

namespace {

const Calendar berlin = Calendar::named("Europe/Berlin");

// 2026-03-04 is a Wednesday, 2026-03-07 a Saturday and 2026-03-08 a Sunday.
Support::Date wednesdayAt(unsigned hour, unsigned minute = 0)
{
    return berlin.date(2026, 3, 4, hour, minute);
}

} // namespace

TEST(DailyMood, ListsItsFiveCasesAndBuildsOnlyFromTheirRawTexts)
{
    const std::vector<std::string> expected { "proud", "energetic", "cozy", "sleepy", "calm" };
    ASSERT_EQ(allDailyMoods.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toString(allDailyMoods[i]), expected[i]);
        EXPECT_EQ(dailyMoodFromString(expected[i]), allDailyMoods[i]);
        EXPECT_EQ(fromString<DailyMood>(expected[i]), allDailyMoods[i]);
    }
    EXPECT_EQ(dailyMoodFromString("Calm"), std::nullopt);
    EXPECT_EQ(dailyMoodFromString(""), std::nullopt);
}

TEST(DailyMoodEngine, ChoosesByTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        Support::Date date;
        bool proud;
        bool recentlyActive;
        bool dormant;
        DailyMood expected;
    };
    const Case cases[] = {
        { "proud wins over everything", berlin.date(2026, 3, 7, 3), true, true, true, DailyMood::proud },
        { "proud on a weekday night", wednesdayAt(23), true, false, false, DailyMood::proud },
        { "weekend wins over the morning", berlin.date(2026, 3, 7, 9), false, true, false, DailyMood::cozy },
        { "sunday night while dormant", berlin.date(2026, 3, 8, 23, 30), false, false, true, DailyMood::cozy },
        { "morning begins at six", wednesdayAt(6), false, true, false, DailyMood::energetic },
        { "morning lasts until noon", wednesdayAt(11, 59), false, true, true, DailyMood::energetic },
        { "noon is calm", wednesdayAt(12), false, true, false, DailyMood::calm },
        { "quiet morning", wednesdayAt(9), false, false, false, DailyMood::calm },
        { "dormant morning", wednesdayAt(9), false, false, true, DailyMood::sleepy },
        { "dormant afternoon", wednesdayAt(15), false, true, true, DailyMood::sleepy },
        { "late evening", wednesdayAt(22, 59), false, true, false, DailyMood::calm },
        { "eleven at night", wednesdayAt(23), false, true, false, DailyMood::sleepy },
        { "before dawn", wednesdayAt(5, 59), false, true, false, DailyMood::sleepy },
        { "midnight", wednesdayAt(0), false, false, false, DailyMood::sleepy },
    };
    const DailyMoodEngine engine;
    for (const auto& c : cases) {
        EXPECT_EQ(engine.mood(c.date, berlin, c.proud, c.recentlyActive, c.dormant), c.expected) << c.what;
        // Deterministic: the same inputs give the same mood again.
        EXPECT_EQ(engine.mood(c.date, berlin, c.proud, c.recentlyActive, c.dormant), c.expected) << c.what;
    }
}

TEST(DailyMoodEngine, ReadsTheHourAndTheWeekendInTheGivenCalendar)
{
    // Saturday 01:00 in Berlin is still Friday 19:00 in New York.
    const auto instant = berlin.date(2026, 3, 7, 1);
    const DailyMoodEngine engine;
    EXPECT_EQ(engine.mood(instant, berlin, false, false, false), DailyMood::cozy);
    EXPECT_EQ(engine.mood(instant, Calendar::named("America/New_York"), false, false, false), DailyMood::calm);
    // Wednesday 07:00 in Berlin is 01:00 in New York.
    EXPECT_EQ(engine.mood(wednesdayAt(7), berlin, false, true, false), DailyMood::energetic);
    EXPECT_EQ(engine.mood(wednesdayAt(7), Calendar::named("America/New_York"), false, true, false), DailyMood::sleepy);
}
