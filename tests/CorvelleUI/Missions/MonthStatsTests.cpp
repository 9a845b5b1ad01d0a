#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Missions/MonthStats.h"
#include "Store/MemoryStore.h"

namespace MonthStatsTesting {

using Kind = AppCore::Recording::Kind;
using Store::RecordingTally;
namespace Rules = CorvelleUI::MonthStatsRules;

const Support::Calendar& lisbon()
{
    static const auto calendar = Support::Calendar::named("Europe/Lisbon");
    return calendar;
}

// Thursday 12 March 2026, 10:00 in Lisbon.
Support::Date now()
{
    return lisbon().date(2026, 3, 12, 10);
}

RecordingTally dictation(std::string id, Support::Date at, std::int64_t words)
{
    return RecordingTally { std::move(id), Kind::dictation, at, 0, words };
}

RecordingTally call(std::string id, Support::Date at, double seconds)
{
    return RecordingTally { std::move(id), Kind::call, at, seconds, 0 };
}

std::vector<std::string> recordIDs(const Rules::MonthStats& stats)
{
    std::vector<std::string> ids;
    for (const auto& record : stats.records)
        ids.push_back(record.id);
    return ids;
}

TEST(MonthStats, AnEmptyHistoryIsAQuietMonthOfZerosWithoutRecords)
{
    const auto stats = Rules::makeStats({}, {}, std::nullopt, now(), lisbon());
    EXPECT_EQ(stats.dayWords, std::vector<std::int64_t>(31, 0));
    EXPECT_EQ(stats.monthWords, 0);
    EXPECT_EQ(stats.monthLabel, "March");
    EXPECT_EQ(stats.monthStart, lisbon().date(2026, 3, 1));
    EXPECT_TRUE(stats.records.empty());
    EXPECT_EQ(stats.weeksTogether, 0);
    EXPECT_EQ(stats.weeksTogetherLabel, "your first week together");
    EXPECT_EQ(Rules::dayByDaySummary(stats), "Words day by day in March: 0 words total.");
}

TEST(MonthStats, CountsThisMonthsDictationsByDayAndTheHistoryForTheRecords)
{
    const std::vector<RecordingTally> dictations {
        dictation("feb", lisbon().date(2026, 2, 27, 9), 700),
        dictation("m3a", lisbon().date(2026, 3, 3, 8), 1000),
        dictation("m3b", lisbon().date(2026, 3, 3, 22), 204),
        dictation("m14", lisbon().date(2026, 3, 14, 12), 30),
        // The first instant of April belongs to April.
        dictation("apr", lisbon().date(2026, 4, 1), 27),
        // Another kind handed in by mistake adds nothing.
        RecordingTally { "note", Kind::note, lisbon().date(2026, 3, 5), 0, 900 },
    };
    const auto stats = Rules::makeStats(dictations, {}, std::nullopt, now(), lisbon());
    EXPECT_EQ(stats.dayWords.size(), 31U);
    EXPECT_EQ(stats.dayWords[2], 1204);
    EXPECT_EQ(stats.dayWords[13], 30);
    EXPECT_EQ(stats.monthWords, 1234);
    ASSERT_EQ(recordIDs(stats), std::vector<std::string> { "chattiest" });
    EXPECT_EQ(stats.records[0].title, "your chattiest day");
    EXPECT_EQ(stats.records[0].value, "Mar 3 \u00B7 1,204 words");
    EXPECT_EQ(Rules::chattiestDayIndex(stats.dayWords), 2U);
    EXPECT_EQ(Rules::dayByDaySummary(stats), "Words day by day in March: 1,234 words total, chattiest on March 3.");
}

TEST(MonthStats, RecordsTakeTheEarlierOfTiesAndSkipEmptyDaysAndZeroLengthCalls)
{
    struct Case {
        std::string name;
        std::vector<RecordingTally> dictations;
        std::vector<RecordingTally> calls;
        std::vector<Rules::PersonalRecord> expected;
    };
    const std::vector<Case> cases {
        { "two days with the same sum: the earlier one",
            { dictation("b", lisbon().date(2026, 3, 9, 9), 50), dictation("a", lisbon().date(2025, 12, 1, 9), 50) },
            {}, { { "chattiest", "your chattiest day", "Dec 1 \u00B7 50 words" } } },
        { "only blank dictations: no chattiest day",
            { dictation("a", lisbon().date(2026, 3, 2), 0), dictation("b", lisbon().date(2026, 3, 4), 0) }, {}, {} },
        { "two calls of one length: the earlier; a call of 0 s never counts",
            {},
            { call("later", lisbon().date(2026, 3, 10, 9), 3900), call("zero", lisbon().date(2026, 1, 1), 0),
                call("earlier", lisbon().date(2026, 2, 3, 9), 3900), call("short", lisbon().date(2026, 3, 1), 2700) },
            { { "meeting", "longest meeting he noted", "1h 5m \u00B7 Feb 3" } } },
        { "a call of 45 minutes",
            {}, { call("c", lisbon().date(2026, 3, 3, 9), 2700) },
            { { "meeting", "longest meeting he noted", "45m \u00B7 Mar 3" } } },
        { "only zero-length calls", {}, { call("c", lisbon().date(2026, 3, 3, 9), 0) }, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(Rules::makeStats(testCase.dictations, testCase.calls, std::nullopt, now(), lisbon()).records,
            testCase.expected);
    }
}

TEST(MonthStats, TheTenThousandthWordIsCrossedByTheFirstDictationReachingIt)
{
    // Equal times come in id order, whatever order they are handed in.
    const auto at = lisbon().date(2026, 3, 3, 9);
    const std::vector<RecordingTally> reaching { dictation("c", lisbon().date(2026, 3, 5), 1),
        dictation("b", at, 1), dictation("a", at, 9'999) };
    const auto crossed = Rules::makeStats(reaching, {}, std::nullopt, now(), lisbon());
    ASSERT_EQ(recordIDs(crossed), (std::vector<std::string> { "chattiest", "word10k" }));
    EXPECT_EQ(crossed.records[1].title, "word n\u00BA 10,000");
    EXPECT_EQ(crossed.records[1].value, "crossed Mar 3");

    const std::vector<RecordingTally> shortOfIt { dictation("a", at, 9'999) };
    EXPECT_EQ(recordIDs(Rules::makeStats(shortOfIt, {}, std::nullopt, now(), lisbon())),
        std::vector<std::string> { "chattiest" });
    // All three records come in their fixed order.
    const auto all = Rules::makeStats(reaching, { call("c", at, 60) }, std::nullopt, now(), lisbon());
    EXPECT_EQ(recordIDs(all), (std::vector<std::string> { "chattiest", "meeting", "word10k" }));
}

TEST(MonthStats, CountsWholeWeeksSinceTheAdoptionDay)
{
    struct Case {
        int daysAgo;
        std::int64_t weeks;
        std::string label;
    };
    const std::vector<Case> cases { { 6, 0, "your first week together" }, { 7, 1, "1 week together" },
        { 13, 1, "1 week together" }, { 14, 2, "2 weeks together" }, { 20, 2, "2 weeks together" },
        { -3, 0, "your first week together" } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.daysAgo);
        // Late in the evening of the adoption day and early in the morning now: days, not hours.
        const auto adopted = lisbon().startOfDay(now(), -testCase.daysAgo).addingSeconds(23 * 3600);
        const auto stats = Rules::makeStats({}, {}, adopted, lisbon().startOfDay(now()).addingSeconds(60), lisbon());
        EXPECT_EQ(stats.weeksTogether, testCase.weeks);
        EXPECT_EQ(stats.weeksTogetherLabel, testCase.label);
    }
    EXPECT_EQ(Rules::weeksTogetherText(1000), "1000 weeks together");
}

TEST(MonthStats, AnotherZoneMovesADictationNearMidnightToTheOtherDay)
{
    // 23:30 on 31 March in Lisbon is already 1 April in Berlin (and next month there).
    const auto lateEvening = lisbon().date(2026, 3, 31, 23, 30);
    const std::vector<RecordingTally> history { dictation("a", lateEvening, 40) };
    const auto inLisbon = Rules::makeStats(history, {}, std::nullopt, lateEvening, lisbon());
    EXPECT_EQ(inLisbon.dayWords.back(), 40);
    EXPECT_EQ(inLisbon.records.at(0).value, "Mar 31 \u00B7 40 words");
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    const auto inBerlin = Rules::makeStats(history, {}, std::nullopt, lateEvening, berlin);
    EXPECT_EQ(inBerlin.monthLabel, "April");
    EXPECT_EQ(inBerlin.dayWords.size(), 30U);
    EXPECT_EQ(inBerlin.dayWords[0], 40);
    EXPECT_EQ(inBerlin.records.at(0).value, "Apr 1 \u00B7 40 words");
}

TEST(MonthStats, TheGridStartsOnMondayAndTheAxisEndsOnTheMonthsLastDay)
{
    struct Case {
        int year;
        unsigned month;
        std::size_t days;
        int blanks;
    };
    // June 2026 starts on a Monday, February 2026 on a Sunday, March 2026 on a Sunday too.
    const std::vector<Case> cases { { 2026, 6, 30, 0 }, { 2026, 2, 28, 6 }, { 2024, 2, 29, 3 }, { 2026, 3, 31, 6 } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.year) + "-" + std::to_string(testCase.month));
        const auto stats
            = Rules::makeStats({}, {}, std::nullopt, lisbon().date(testCase.year, testCase.month, 10), lisbon());
        EXPECT_EQ(stats.dayWords.size(), testCase.days);
        EXPECT_EQ(Rules::leadingEmptyDays(stats, lisbon()), testCase.blanks);
    }
}

TEST(MonthStats, DayLabelsAreEnglishInTheCalendarsZone)
{
    const auto date = lisbon().date(2025, 3, 4, 23, 30);
    EXPECT_EQ(Rules::shortDayLabel(date, lisbon()), "Mar 4");
    EXPECT_EQ(Rules::fullDayLabel(date, lisbon()), "Mar 4, 2025");
    EXPECT_EQ(Rules::fullDayLabel(date, Support::Calendar::named("Asia/Tokyo")), "Mar 5, 2025");
    EXPECT_EQ(Rules::monthNameLabel(lisbon().date(2025, 12, 31), lisbon()), "December");
}

TEST(MonthStats, TiedDaysOfTheMonthHighlightTheEarlierOne)
{
    EXPECT_EQ(Rules::chattiestDayIndex({ 0, 5, 9, 9, 1 }), 2U);
    EXPECT_FALSE(Rules::chattiestDayIndex({ 0, 0 }));
    EXPECT_FALSE(Rules::chattiestDayIndex({}));
}

} // namespace MonthStatsTesting
