#include <gtest/gtest.h>

#include "ChannelsKit/ChannelCallRules.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"

namespace ChannelCallRulesTestSupport {

using namespace ChannelsKit;
using namespace ChannelsKit::ChannelCallRules;

MeetingType rulesType(std::string name, std::optional<std::string> playbook = std::nullopt)
{
    MeetingType type;
    type.id = "t1";
    type.name = std::move(name);
    type.playbook = std::move(playbook);
    return type;
}

TEST(ChannelCallRules, HashesWithSixtyFourBitFnv1aWithoutLeadingZeros)
{
    EXPECT_EQ(fnv1aHex(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1aHex("0"), "af63ad4c86019caf");
    EXPECT_EQ(fnv1aHex("a"), "af63dc4c8601ec8c");
    // A hash whose top nibble is zero loses it: never sixteen digits then.
    bool sawShort = false;
    for (int i = 0; i < 200 && !sawShort; ++i) {
        const auto hex = fnv1aHex(std::to_string(i));
        EXPECT_NE(hex.front(), '0');
        sawShort = hex.size() < 16;
    }
    EXPECT_TRUE(sawShort);
}

TEST(ChannelCallRules, TakesTheTypesOwnPlaybookOrTheTemplateItsNameMatches)
{
    const auto& sales = ChannelPlaybookTemplates::sales.playbook;
    struct Case {
        const char* name;
        std::optional<MeetingType> type;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases {
        { "no type", std::nullopt, std::nullopt },
        { "own playbook untrimmed", rulesType("Sales", std::string(" mine\n")), std::string(" mine\n") },
        { "Sales takes Sales call", rulesType("Sales", std::string("")), sales },
        { "Sales call EMEA takes Sales call", rulesType("Sales call EMEA"), sales },
        { "blank playbook counts as none", rulesType("  sales ", std::string(" \n\n ")), sales },
        { "no match", rulesType("Standup"), std::nullopt },
        { "empty name", rulesType("   "), std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effectivePlaybook(c.type), c.expected) << c.name;
    }
}

TEST(ChannelCallRules, KeysChangeWithLensPlaybookAndVisibilityButNotViewers)
{
    auto type = rulesType("Standup");
    const auto base = analysisKey("abc", type);
    EXPECT_EQ(base, fnv1aHex(std::string("abc\x01\x01\x01") + "inherit"));
    EXPECT_EQ(analysisKey("abc", std::nullopt), fnv1aHex("abc\x01\x01\x01"));

    auto viewers = type;
    viewers.analysisViewers = { "u-b" };
    EXPECT_EQ(analysisKey("abc", viewers), base);
    const std::vector<std::pair<const char*, std::function<void(MeetingType&)>>> changes {
        { "lens", [](MeetingType& t) { t.lensInstructions = "Look for risks"; } },
        { "playbook", [](MeetingType& t) { t.playbook = "- one"; } },
        { "name matching a template", [](MeetingType& t) { t.name = "Sales"; } },
        { "visibility", [](MeetingType& t) { t.analysisVisibility = "participants"; } },
    };
    for (const auto& [name, change] : changes) {
        auto changed = type;
        change(changed);
        EXPECT_NE(analysisKey("abc", changed), base) << name;
    }
    EXPECT_NE(analysisKey("abd", type), base);
}

TEST(ChannelCallRules, ReanalysisKeysMarkTheStoredRow)
{
    const auto type = rulesType("Standup");
    const auto base = analysisKey("h", type);
    struct Case {
        const char* name;
        std::optional<SessionAnalysis> current;
        std::string marker;
    };
    const std::vector<Case> cases {
        { "no row", std::nullopt, "af63ad4c86019caf" },
        { "updated at", SessionAnalysis { .enrichHash = "k", .updatedAt = "2024-05-01T10:00:00Z" },
            fnv1aHex("2024-05-01T10:00:00Z") },
        { "empty updated at", SessionAnalysis { .enrichHash = "k", .updatedAt = "" }, "cbf29ce484222325" },
        { "hash only", SessionAnalysis { .enrichHash = "k" }, fnv1aHex("k") },
        { "neither", SessionAnalysis {}, "af63ad4c86019caf" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reanalysisKey("h", type, c.current), base + ":r:" + c.marker) << c.name;
    }
}

TEST(ChannelCallRules, ASideWithoutSegmentsIsOneApproximateSegmentOfItsTranscript)
{
    const RecordingSegment timed { .t0 = 5, .t1 = 9, .track = RecordingSegment::Track::far, .text = "hi" };
    struct Case {
        const char* name;
        ChannelRecording side;
        std::vector<RecordingSegment> segments;
        bool approx;
    };
    const std::vector<Case> cases {
        { "own segments", ChannelRecording { .transcript = "ignored", .segments = std::vector { timed } }, { timed },
            false },
        { "own flag kept", ChannelRecording { .segments = std::vector { timed }, .timingApprox = true }, { timed },
            true },
        { "0 s gives 1000", ChannelRecording { .transcript = " \n hello \n", .durationSeconds = 0 },
            { RecordingSegment { .t0 = 0, .t1 = 1000, .text = "hello" } }, true },
        { "12.5 s gives 12500",
            ChannelRecording { .transcript = "a few words", .durationSeconds = 12.5, .segments = std::vector<RecordingSegment> {} },
            { RecordingSegment { .t0 = 0, .t1 = 12500, .text = "a few words" } }, true },
        { "blank transcript adds nothing", ChannelRecording { .transcript = " \n\t" }, {}, false },
        { "nothing at all", ChannelRecording {}, {}, false },
    };
    for (const auto& c : cases) {
        auto side = c.side;
        side.id = "r1";
        side.sharedBy = "u-a";
        side.clockOffsetMs = 1800;
        const auto contribution = weaveContribution(side, "Ana");
        EXPECT_EQ(contribution.segments, c.segments) << c.name;
        EXPECT_EQ(contribution.timingApprox, c.approx) << c.name;
        EXPECT_EQ(contribution.recordingID, "r1");
        EXPECT_EQ(contribution.memberID, "u-a");
        EXPECT_EQ(contribution.displayName, "Ana");
        EXPECT_EQ(contribution.clockOffsetMs, 1800);
    }
}

TEST(ChannelCallRules, RanksVisibilitiesAndCallsAnythingButChannelPrivate)
{
    EXPECT_EQ(visibilityRank("participants"), 2);
    EXPECT_EQ(visibilityRank("participants_admins"), 1);
    EXPECT_EQ(visibilityRank("channel"), 0);
    EXPECT_EQ(visibilityRank("restricted"), 0);
    EXPECT_EQ(visibilityRank(""), 0);
    EXPECT_FALSE(isPrivateVisibility("channel"));
    EXPECT_TRUE(isPrivateVisibility("Channel"));
    EXPECT_TRUE(isPrivateVisibility(""));
    EXPECT_TRUE(isPrivateVisibility("participants"));
}

// An analysis of today reads by its time alone; one of any other local day also by its date, in
// the form of the calls' start labels.
TEST(ChannelCallRules, AnAnalysisOfAnotherDayReadsByItsDate)
{
    const auto utc = Support::Calendar::named("UTC");
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    struct Case {
        const char* name;
        const char* analysed;
        const char* now;
        const Support::Calendar* calendar;
        std::string label;
    };
    const std::vector<Case> cases {
        { "earlier today", "2026-12-20T00:00:00Z", "2026-12-20T23:59:59Z", &utc, "12:00 AM" },
        { "a minute before midnight, read just after", "2026-12-19T23:59:00Z", "2026-12-20T00:01:00Z", &utc,
            "Dec 19 \u00b7 11:59 PM" },
        { "weeks ago", "2026-11-29T21:24:00Z", "2026-12-20T16:00:00Z", &utc, "Nov 29 \u00b7 9:24 PM" },
        { "this day a year ago", "2025-12-20T21:24:00Z", "2026-12-20T22:00:00Z", &utc, "Dec 20 \u00b7 9:24 PM" },
        { "another day in UTC, the same in Berlin", "2026-12-19T23:30:00Z", "2026-12-20T06:00:00Z", &berlin,
            "12:30 AM" },
        { "the same day in UTC, another in Berlin", "2026-12-20T23:30:00Z", "2026-12-20T20:00:00Z", &berlin,
            "Dec 21 \u00b7 12:30 AM" },
        { "a later day, from a clock behind the backend's", "2026-12-21T09:00:00Z", "2026-12-20T22:00:00Z", &utc,
            "Dec 21 \u00b7 9:00 AM" },
    };
    for (const auto& c : cases) {
        const auto analysed = Support::Date::parseIso8601(c.analysed);
        const auto now = Support::Date::parseIso8601(c.now);
        ASSERT_TRUE(analysed && now) << c.name;
        EXPECT_EQ(analysisTimeLabel(*analysed, *c.calendar, *now), c.label) << c.name;
        EXPECT_EQ(analysisStatusLabel({ AnalysisStatus::Kind::analyzed, analysed }, *c.calendar, *now),
            "Analyzed \u00b7 " + c.label)
            << c.name;
    }
}

TEST(ChannelCallRules, StatusesAndLabelsReadInTheCalendarsZone)
{
    const auto utc = Support::Calendar::named("UTC");
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    using Kind = AnalysisStatus::Kind;
    struct Case {
        const char* name;
        std::optional<SessionAnalysis> row;
        bool running;
        Kind kind;
        std::string label;
    };
    const std::vector<Case> cases {
        { "no row", std::nullopt, false, Kind::none, "Not analyzed" },
        { "no row, running", std::nullopt, true, Kind::analyzing, "Analyzing\u2026" },
        { "empty texts all absent", SessionAnalysis { .enrichHash = "k" }, false, Kind::none, "Not analyzed" },
        { "empty summary counts", SessionAnalysis { .summary = "" }, true, Kind::analyzed, "Analyzed" },
        { "only a note", SessionAnalysis { .note = "n", .enrichedAt = "2024-05-01T15:05:00Z" }, false,
            Kind::analyzed, "Analyzed \u00b7 3:05 PM" },
        { "fractions", SessionAnalysis { .summary = "s", .enrichedAt = "2024-05-01T10:00:00.123Z" }, false,
            Kind::analyzed, "Analyzed \u00b7 10:00 AM" },
        { "backend microseconds and offset",
            SessionAnalysis { .summary = "s", .enrichedAt = "2024-05-01T00:07:00.123456+00:00" }, false,
            Kind::analyzed, "Analyzed \u00b7 12:07 AM" },
        { "unparseable", SessionAnalysis { .summary = "s", .enrichedAt = "yesterday" }, false, Kind::analyzed,
            "Analyzed" },
    };
    for (const auto& c : cases) {
        const auto status = analysisStatus(c.row, c.running);
        EXPECT_EQ(status.kind, c.kind) << c.name;
        EXPECT_EQ(analysisStatusLabel(status, utc, *Support::Date::parseIso8601("2024-05-01T23:59:59Z")), c.label)
            << c.name;
    }
    EXPECT_EQ(sessionStartLabel("2024-03-04T15:05:00Z", utc), "Mar 4 \u00b7 3:05 PM");
    EXPECT_EQ(sessionStartLabel("2024-03-04T15:05:00.5Z", utc), "Mar 4 \u00b7 3:05 PM");
    EXPECT_EQ(sessionStartLabel("2024-03-04T15:05:00.123456+00:00", berlin), "Mar 4 \u00b7 4:05 PM");
    EXPECT_EQ(sessionStartLabel("2024-12-31T23:30:00Z", berlin), "Jan 1 \u00b7 12:30 AM");
    EXPECT_EQ(sessionStartLabel("2024-03-04", utc), "");
    EXPECT_EQ(sessionStartLabel("", utc), "");
    EXPECT_EQ(inPersonCaption("Ana"), "In-person call \u2014 recorded by Ana.");
}

} // namespace ChannelCallRulesTestSupport
