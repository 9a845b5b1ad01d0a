#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CallPipeline/ChannelCallAnchor.h"

namespace Anchor = CallPipeline::ChannelCallAnchor;
using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingType;

namespace {

// 2026-02-14T10:00:00Z
constexpr double anchorStartMs = 1771063200000.0;

ChannelMeeting anchorMeeting(std::string id, std::string startsAt, std::vector<std::string> attendees = { "me" })
{
    ChannelMeeting meeting;
    meeting.id = std::move(id);
    meeting.channelID = "ch-design";
    meeting.title = "Weekly sync";
    meeting.startsAt = std::move(startsAt);
    meeting.attendees = std::move(attendees);
    return meeting;
}

Anchor::Candidate anchorCandidate(ChannelMeeting meeting)
{
    return Anchor::Candidate { std::move(meeting), "design", std::nullopt };
}

struct StartCase {
    std::string name;
    std::string text;
    std::optional<double> ms;
};

class ChannelCallAnchorStartTest : public ::testing::TestWithParam<StartCase> { };

TEST_P(ChannelCallAnchorStartTest, ReadsAMeetingStartIntoEpochMilliseconds)
{
    EXPECT_EQ(Anchor::startMs(GetParam().text), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelCallAnchorStartTest,
    ::testing::Values(StartCase { "Whole", "2026-02-14T10:00:00Z", anchorStartMs },
        StartCase { "Fraction", "2026-02-14T10:00:00.250Z", anchorStartMs + 250 },
        StartCase { "SubMillisecondKept", "2026-02-14T10:00:00.0005Z", anchorStartMs + 0.5 },
        StartCase { "Offset", "2026-02-14T11:00:00+01:00", anchorStartMs },
        StartCase { "NoZone", "2026-02-14T10:00:00", std::nullopt }, StartCase { "Empty", "", std::nullopt },
        StartCase { "DateOnly", "2026-02-14", std::nullopt }),
    [](const auto& info) { return info.param.name; });

struct CandidateCase {
    std::string name;
    std::string startsAt;
    std::vector<std::string> attendees;
    double callMs;
    bool fits;
};

class ChannelCallAnchorCandidateTest : public ::testing::TestWithParam<CandidateCase> { };

TEST_P(ChannelCallAnchorCandidateTest, FitsOnlyAnInvitedUserInsideTheWindow)
{
    const auto& c = GetParam();
    const auto meeting = anchorMeeting("m1", c.startsAt, c.attendees);
    EXPECT_EQ(Anchor::isCandidate(meeting, "me", c.callMs), c.fits);
    // decide agrees with isCandidate: one fitting meeting is an automatic anchor.
    const auto decision = Anchor::decide({ anchorCandidate(meeting) }, "me", c.callMs);
    EXPECT_EQ(std::holds_alternative<Anchor::Auto>(decision), c.fits);
}

constexpr double anchorMinute = 60000;

INSTANTIATE_TEST_SUITE_P(Rows, ChannelCallAnchorCandidateTest,
    ::testing::Values(CandidateCase { "AtStart", "2026-02-14T10:00:00Z", { "me" }, anchorStartMs, true },
        CandidateCase { "TenMinutesBefore", "2026-02-14T10:00:00Z", { "me" }, anchorStartMs - 10 * anchorMinute, true },
        CandidateCase {
            "OneMsTooEarly", "2026-02-14T10:00:00Z", { "me" }, anchorStartMs - 10 * anchorMinute - 1, false },
        CandidateCase {
            "NinetyMinutesAfter", "2026-02-14T10:00:00Z", { "me" }, anchorStartMs + 90 * anchorMinute, true },
        CandidateCase {
            "OneMsTooLate", "2026-02-14T10:00:00Z", { "me" }, anchorStartMs + 90 * anchorMinute + 1, false },
        CandidateCase { "NotInvited", "2026-02-14T10:00:00Z", { "bob", "ann" }, anchorStartMs, false },
        CandidateCase { "InvitedOnlyByPrefix", "2026-02-14T10:00:00Z", { "me2", "ME" }, anchorStartMs, false },
        CandidateCase { "NoAttendees", "2026-02-14T10:00:00Z", {}, anchorStartMs, false },
        CandidateCase { "FractionalStart", "2026-02-14T10:00:00.500Z", { "me" }, anchorStartMs, true },
        CandidateCase { "StartWithoutZone", "2026-02-14T10:00:00", { "me" }, anchorStartMs, false },
        CandidateCase { "EmptyStart", "", { "me" }, anchorStartMs, false }),
    [](const auto& info) { return info.param.name; });

TEST(ChannelCallAnchor, DecidesNoneForNoCandidatesOrNoneFitting)
{
    EXPECT_EQ(Anchor::decide({}, "me", anchorStartMs), Anchor::Decision { Anchor::None {} });
    const std::vector<Anchor::Candidate> others { anchorCandidate(
                                                      anchorMeeting("a", "2026-02-14T10:00:00Z", { "bob" })),
        anchorCandidate(anchorMeeting("b", "2026-02-14T14:00:00Z")) };
    EXPECT_EQ(Anchor::decide(others, "me", anchorStartMs), Anchor::Decision { Anchor::None {} });
}

TEST(ChannelCallAnchor, AnchorsTheOneFittingMeetingWhereverItStandsInTheInput)
{
    const auto fitting = anchorCandidate(anchorMeeting("fit", "2026-02-14T10:05:00Z"));
    const auto late = anchorCandidate(anchorMeeting("late", "2026-02-14T18:00:00Z"));
    const auto uninvited = anchorCandidate(anchorMeeting("other", "2026-02-14T10:00:00Z", { "bob" }));
    for (const auto& input : std::vector<std::vector<Anchor::Candidate>> {
             { fitting, late, uninvited }, { late, fitting, uninvited }, { late, uninvited, fitting } }) {
        EXPECT_EQ(Anchor::decide(input, "me", anchorStartMs), Anchor::Decision { Anchor::Auto { fitting } });
    }
}

struct PickerCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> meetings; // id, startsAt, in input order
    std::vector<std::string> order; // the expected ids, nearest first
};

class ChannelCallAnchorPickerTest : public ::testing::TestWithParam<PickerCase> { };

TEST_P(ChannelCallAnchorPickerTest, OffersTheNearestFirstAndTheOthersInOrder)
{
    std::vector<Anchor::Candidate> input;
    for (const auto& [id, startsAt] : GetParam().meetings)
        input.push_back(anchorCandidate(anchorMeeting(id, startsAt)));
    const auto decision = Anchor::decide(input, "me", anchorStartMs);
    const auto* picker = std::get_if<Anchor::Picker>(&decision);
    ASSERT_NE(picker, nullptr);
    std::vector<std::string> ids { picker->nearest.meeting.id };
    for (const auto& alternative : picker->alternatives)
        ids.push_back(alternative.meeting.id);
    EXPECT_EQ(ids, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelCallAnchorPickerTest,
    ::testing::Values(
        PickerCase { "NearerStartFirst", { { "far", "2026-02-14T09:40:00Z" }, { "near", "2026-02-14T10:05:00Z" } },
            { "near", "far" } },
        PickerCase { "EquallyFarEarlierStartFirst",
            { { "after", "2026-02-14T10:05:00Z" }, { "before", "2026-02-14T09:55:00Z" } }, { "before", "after" } },
        PickerCase { "SameStartSmallerIDFirst",
            { { "m-b", "2026-02-14T10:05:00Z" }, { "m-a", "2026-02-14T10:05:00Z" } }, { "m-a", "m-b" } },
        PickerCase { "SameInstantWrittenTwoWays",
            { { "m-z", "2026-02-14T11:05:00+01:00" }, { "m-y", "2026-02-14T10:05:00.000Z" } }, { "m-y", "m-z" } },
        PickerCase { "ThreeSorted",
            { { "c", "2026-02-14T09:00:00Z" }, { "a", "2026-02-14T10:01:00Z" }, { "b", "2026-02-14T09:50:00Z" } },
            { "a", "b", "c" } }),
    [](const auto& info) { return info.param.name; });

TEST(ChannelCallAnchor, EqualCandidatesKeepTheirInputOrder)
{
    auto first = anchorCandidate(anchorMeeting("same", "2026-02-14T10:05:00Z"));
    auto second = first;
    second.channelName = "design-copy";
    const auto decision = Anchor::decide({ first, second }, "me", anchorStartMs);
    ASSERT_TRUE(std::holds_alternative<Anchor::Picker>(decision));
    EXPECT_EQ(std::get<Anchor::Picker>(decision), (Anchor::Picker { first, { second } }));
}

TEST(ChannelCallAnchor, OrdersAnUnparsableStartLastAndNothingBeforeItself)
{
    const auto good = anchorCandidate(anchorMeeting("b", "2026-02-14T12:00:00Z"));
    const auto broken = anchorCandidate(anchorMeeting("a", "soon"));
    EXPECT_TRUE(Anchor::isNearer(good, broken, anchorStartMs));
    EXPECT_FALSE(Anchor::isNearer(broken, good, anchorStartMs));
    EXPECT_FALSE(Anchor::isNearer(good, good, anchorStartMs));
    // Two unparsable starts fall through to the ids.
    const auto brokenToo = anchorCandidate(anchorMeeting("c", ""));
    EXPECT_TRUE(Anchor::isNearer(broken, brokenToo, anchorStartMs));
    EXPECT_FALSE(Anchor::isNearer(brokenToo, broken, anchorStartMs));
}

TEST(ChannelCallAnchor, BuildsOneSessionBodyWhateverTheAttendeeOrder)
{
    auto meeting = anchorMeeting("m1", "2026-02-14T10:00:00Z", { "zed", "amy", "zed" });
    meeting.meetingTypeID = "type-1";
    const auto untyped = Anchor::stableBody(anchorCandidate(meeting));
    EXPECT_EQ(untyped,
        (Anchor::StableBody { "ch-design", "m1", "Weekly sync", "channel", std::string("type-1"), { "amy", "zed" } }));

    meeting.attendees = { "amy", "zed", "amy" };
    EXPECT_EQ(Anchor::stableBody(anchorCandidate(meeting)), untyped);

    MeetingType type;
    type.id = "type-1";
    type.defaultVisibility = "participants";
    auto typed = anchorCandidate(meeting);
    typed.type = type;
    EXPECT_EQ(Anchor::stableBody(typed).visibility, "participants");

    meeting.meetingTypeID.reset();
    EXPECT_EQ(Anchor::stableBody(anchorCandidate(meeting)).meetingTypeID, std::nullopt);
}

} // namespace
