#include <gtest/gtest.h>

#include "ChannelsKit/MeetingMatchRule.h"
#include "ChannelsKit/RoutinePeriod.h"

namespace PeriodRulesTestSupport {

using namespace ChannelsKit;
using Support::Date;
using Kind = RoutineKind;

Date at(const char* iso)
{
    std::optional<Date> date = Date::parseIso8601(iso);
    EXPECT_TRUE(date) << iso;
    return date.value_or(Date());
}

TEST(RoutinePeriod, KeysAreUtcIsoPeriods)
{
    struct Case {
        const char* moment;
        const char* daily;
        const char* weekly;
        const char* monthly;
    };
    for (const Case& c : std::vector<Case> { { "2021-01-03T12:00:00Z", "2021-01-03", "2020-W53", "2021-01" },
             { "2024-03-31T23:30:00-05:00", "2024-04-01", "2024-W14", "2024-04" },
             { "2024-01-01T00:00:00Z", "2024-01-01", "2024-W01", "2024-01" },
             { "2024-12-30T08:00:00Z", "2024-12-30", "2025-W01", "2024-12" },
             { "2026-12-31T23:59:59.999999Z", "2026-12-31", "2026-W53", "2026-12" },
             { "0001-01-01T00:00:00Z", "0001-01-01", "0001-W01", "0001-01" } }) {
        EXPECT_EQ(RoutinePeriod::key(Kind::daily, at(c.moment)), c.daily) << c.moment;
        EXPECT_EQ(RoutinePeriod::key(Kind::weekly, at(c.moment)), c.weekly) << c.moment;
        EXPECT_EQ(RoutinePeriod::key(Kind::monthly, at(c.moment)), c.monthly) << c.moment;
    }
}

TEST(RoutinePeriod, PreviousKeysStepBackOneUnit)
{
    struct Case {
        Kind kind;
        const char* moment;
        const char* previous;
    };
    for (const Case& c :
        std::vector<Case> { { Kind::weekly, "2024-01-01T10:00:00Z", "2023-W52" },
            { Kind::daily, "2024-03-01T00:00:00Z", "2024-02-29" }, { Kind::monthly, "2024-03-31T12:00:00Z", "2024-02" },
            { Kind::monthly, "2024-01-15T12:00:00Z", "2023-12" }, { Kind::daily, "2024-01-01T00:00:00Z", "2023-12-31" },
            { Kind::weekly, "2024-02-14T10:00:00Z", "2024-W06" } })
        EXPECT_EQ(RoutinePeriod::previousKey(c.kind, at(c.moment)), c.previous) << c.moment;
}

TEST(RoutinePeriod, OnlyThePeriodThatEndedLastIsDue)
{
    Date inW07 = at("2024-02-14T10:00:00Z");
    struct Case {
        Kind kind;
        std::optional<std::string> last;
        std::optional<std::string> due;
    };
    for (const Case& c : std::vector<Case> { { Kind::weekly, std::nullopt, "2024-W06" },
             { Kind::weekly, "2024-W05", "2024-W06" }, { Kind::weekly, "2024-W06", std::nullopt },
             { Kind::weekly, "2024-W10", std::nullopt }, { Kind::weekly, "2024-02-03", "2024-W06" },
             // A kit that went from weekly to daily or monthly posts again.
             { Kind::daily, "2024-W06", "2024-02-13" }, { Kind::monthly, "2024-W06", "2024-01" },
             { Kind::monthly, "garbage", "2024-01" }, { Kind::daily, "2024-02-13", std::nullopt },
             { Kind::daily, "2024-02-12", "2024-02-13" }, { Kind::monthly, "2024-01", std::nullopt } })
        EXPECT_EQ(RoutinePeriod::dueKey(c.kind, c.last, inW07), c.due) << c.last.value_or("none");
}

TEST(RoutinePeriod, KindsAndLabelsReadTheWholeKey)
{
    struct KindCase {
        const char* key;
        std::optional<Kind> kind;
    };
    for (const KindCase& c : std::vector<KindCase> { { "2024-W05", Kind::weekly }, { "2024-03-05", Kind::daily },
             { "2024-03", Kind::monthly }, { "2024-3", std::nullopt }, { "24-03", std::nullopt },
             { "2024-W5", std::nullopt }, { "2024-03-05-01", std::nullopt }, { "", std::nullopt },
             { "2024-0\xD9\xA3", std::nullopt }, { "2024-03\n", std::nullopt }, { "all", std::nullopt } })
        EXPECT_EQ(RoutinePeriod::kindOfKey(c.key), c.kind) << c.key;

    struct LabelCase {
        Kind kind;
        const char* key;
        const char* label;
    };
    for (const LabelCase& c : std::vector<LabelCase> { { Kind::daily, "2024-03-05", "Mar 5, 2024" },
             { Kind::monthly, "2024-03", "March 2024" }, { Kind::weekly, "2024-W05", "Week 5, 2024" },
             { Kind::monthly, "2024-13", "2024-13" }, { Kind::weekly, "2024-05", "2024-05" },
             { Kind::weekly, "2024-W", "2024-W" }, { Kind::daily, "2024-W05", "2024-W05" },
             { Kind::daily, "2024-02-45", "Feb 45, 2024" }, { Kind::monthly, "2024--03", "March 2024" },
             { Kind::monthly, "abcd-+12", "December abcd" }, { Kind::daily, "2024-12-x", "2024-12-x" },
             { Kind::monthly, "2024-00", "2024-00" }, { Kind::weekly, "2024-Wx", "2024-Wx" } })
        EXPECT_EQ(RoutinePeriod::label(c.kind, c.key), c.label) << c.key;
}

TEST(MeetingMatchRule, PicksTheNearestMeetingPreferringTheCallsType)
{
    using MeetingMatchRule::Candidate;
    Date call = at("2024-02-14T10:00:00Z");
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        std::optional<std::string> type;
        std::optional<std::string> chosen;
    };
    std::vector<Case> cases {
        { "none", {}, std::nullopt, std::nullopt },
        { "all too far", { { "a", at("2024-02-14T10:20:01Z"), {} }, { "b", at("2024-02-14T09:39:59Z"), {} } },
            std::nullopt, std::nullopt },
        { "exactly 1200 s after", { { "a", at("2024-02-14T10:20:00Z"), {} } }, std::nullopt, "a" },
        { "exactly 1200 s before", { { "a", at("2024-02-14T09:40:00Z"), {} } }, std::nullopt, "a" },
        { "equally near: earlier wins",
            { { "late", at("2024-02-14T10:10:00Z"), {} }, { "early", at("2024-02-14T09:50:00Z"), {} } }, std::nullopt,
            "early" },
        { "same start: id order",
            { { "m-2", at("2024-02-14T10:05:00Z"), {} }, { "m-10", at("2024-02-14T10:05:00Z"), {} } }, std::nullopt,
            "m-10" },
        { "type wins over nearness",
            { { "untyped", at("2024-02-14T10:01:00Z"), {} }, { "typed", at("2024-02-14T10:18:00Z"), "T" } }, "T",
            "typed" },
        { "no near meeting of the type",
            { { "other", at("2024-02-14T10:05:00Z"), "U" }, { "untyped", at("2024-02-14T10:02:00Z"), {} },
                { "far typed", at("2024-02-14T11:00:00Z"), "T" } },
            "T", "untyped" },
        { "no type: nearest of any",
            { { "typed", at("2024-02-14T10:01:00Z"), "T" }, { "untyped", at("2024-02-14T10:02:00Z"), {} } },
            std::nullopt, "typed" },
        { "type is case-sensitive",
            { { "a", at("2024-02-14T10:01:00Z"), "t" }, { "b", at("2024-02-14T10:10:00Z"), "T" } }, "T", "b" },
        { "microseconds decide",
            { { "a", at("2024-02-14T10:05:00.000001Z"), {} }, { "b", at("2024-02-14T09:55:00Z"), {} } }, std::nullopt,
            "b" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeetingMatchRule::match(c.candidates, call, c.type), c.chosen) << c.name;
        std::vector<Candidate> reversed(c.candidates.rbegin(), c.candidates.rend());
        EXPECT_EQ(MeetingMatchRule::match(reversed, call, c.type), c.chosen) << c.name << " reversed";
    }
    EXPECT_EQ(MeetingMatchRule::window, 1200);
}

} // namespace PeriodRulesTestSupport
