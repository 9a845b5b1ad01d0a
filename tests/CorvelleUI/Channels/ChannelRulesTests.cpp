// The chat's pure rules: mentions, initials, timestamps and the unseen count.

#include <gtest/gtest.h>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "CorvelleUI/Channels/ChannelModelFixture.h"

namespace {

using namespace CorvelleUI;
using namespace CorvelleUI::ChannelMentions;
using ChannelModelTesting::message;

std::string joined(const std::vector<MentionPiece>& pieces)
{
    std::string text;
    for (const auto& piece : pieces) {
        text += piece.text;
    }
    return text;
}

TEST(ChannelMentions, SplitsMentionsOfWholeNamesOnly)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
        std::vector<MentionPiece> pieces;
    };
    const std::vector<Case> cases {
        { "", { "ana" }, {} },
        { "hello", {}, { { "hello", std::nullopt } } },
        { "hi @ana!", { "ana" }, { { "hi ", std::nullopt }, { "@ana", "ana" }, { "!", std::nullopt } } },
        { "@anatol", { "ana" }, { { "@anatol", std::nullopt } } },
        { "@ana2", { "ana" }, { { "@ana2", std::nullopt } } },
        { "@Ana", { "ana" }, { { "@Ana", std::nullopt } } },
        // The longest name is tried first; an empty name and a repeat change nothing.
        { "@ann.lee x", { "ann", "", "ann.lee", "ann" }, { { "@ann.lee", "ann.lee" }, { " x", std::nullopt } } },
        // An "@" inside a word still mentions; a letter of another script after the name does not.
        { "hey@ana", { "ana" }, { { "hey", std::nullopt }, { "@ana", "ana" } } },
        { "@anaé", { "ana" }, { { "@anaé", std::nullopt } } },
        { "@ana\u0301 x", { "ana" }, { { "@ana\u0301 x", std::nullopt } } },
        { "@@ana", { "ana" }, { { "@", std::nullopt }, { "@ana", "ana" } } },
    };
    for (const auto& c : cases) {
        const auto pieces = splitMentions(c.text, c.names);
        EXPECT_EQ(pieces, c.pieces) << c.text;
        EXPECT_EQ(joined(pieces), c.text) << c.text;
    }
}

TEST(ChannelMentions, FindsTheCompanionAndItsQuestion)
{
    struct Case {
        const char* text;
        bool mentions;
        const char* question;
    };
    const std::vector<Case> cases {
        { "@zibbo what changed?", true, "what changed?" },
        { "@Zibbo what changed?", false, "@Zibbo what changed?" },
        { "@zibbox hi", false, "@zibbox hi" },
        { "@zibbo, and you?", true, ", and you?" },
        { "hey@zibbo", true, "hey" },
        { "@zibbo", true, "" },
        { "  ask @zibbo  \n", true, "ask" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mentionsZibbo(c.text), c.mentions) << c.text;
        EXPECT_EQ(zibboQuestion(c.text), c.question) << c.text;
    }
}

TEST(ChannelMentions, SendsEachPickedMemberOnceWhenTheirNameStaysInTheText)
{
    const std::vector<MentionToken> tokens { { "sam", "u1" }, { "ann.lee", "u2" }, { "sam", "u3" }, { "sam", "u1" } };
    EXPECT_EQ(mentionUserIDs("@sam and @ann.lee", tokens), (std::vector<std::string> { "u1", "u2", "u3" }));
    EXPECT_EQ(mentionUserIDs("sam and ann.lee", tokens), std::vector<std::string> {});
    EXPECT_EQ(mentionUserIDs("@ann.lee", tokens), std::vector<std::string> { "u2" });
}

TEST(ChannelMentions, TheWordBeingTypedStartsWithAnAtAfterWhiteSpace)
{
    struct Case {
        const char* draft;
        std::optional<ActiveMention> active;
    };
    const std::vector<Case> cases {
        { "@", ActiveMention { 0, "" } },
        { "hi @an", ActiveMention { 3, "an" } },
        { "hi\n@é", ActiveMention { 3, "é" } },
        { "a@b", std::nullopt },
        { "hi @an ", std::nullopt },
        { "", std::nullopt },
        { "@a@b", ActiveMention { 0, "a@b" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(activeMentionQuery(c.draft), c.active) << c.draft;
    }
}

TEST(ChannelMentions, InitialsComeFromTheLocalPartElseTheUserID)
{
    struct Case {
        std::optional<std::string> email;
        const char* userID;
        const char* initials;
        const char* shortName;
    };
    const std::vector<Case> cases {
        { "ann.lee@example.com", "u1", "AL", "ann.lee" },
        { "bob@example.com", "u1", "BO", "bob" },
        { "x@example.com", "u1", "X", "x" },
        { "@@zed_k@example.com", "u1", "ZK", "zed_k" },
        { "émile+work@example.com", "u1", "ÉW", "émile+work" },
        { std::nullopt, "9a-b", "9A", "9A" },
        { "@example.com", "--", "EC", "example.com" },
        { std::nullopt, "--", "?", "?" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memberInitials(c.email, c.userID), c.initials) << c.email.value_or("none");
        EXPECT_EQ(memberShortName(c.email, c.userID), c.shortName) << c.email.value_or("none");
    }
}

TEST(ChannelPageTypes, TabsAndLayoutsAreBuiltFromTheirExactTexts)
{
    EXPECT_EQ(channelSubTabFromString("notes"), ChannelSubTab::notes);
    EXPECT_EQ(channelSubTabFromString("Notes"), std::nullopt);
    EXPECT_EQ(channelSubTabFromString("chat"), std::nullopt);
    EXPECT_EQ(channelSubTabFromString(""), std::nullopt);
    EXPECT_EQ(channelTasksViewFromString("person"), ChannelTasksView::person);
    EXPECT_EQ(channelTasksViewFromString("Person"), std::nullopt);
    EXPECT_EQ(toString(ChannelSubTab::settings), "settings");
}

TEST(ChannelTimestamps, ParsesEachAcceptedFormToTheSameInstant)
{
    const auto utc = Support::Calendar::named("UTC");
    const auto berlin = Support::Calendar::named("Europe/Berlin");
    const auto expected = Support::Date::parseIso8601("2024-05-01T10:00:00Z");
    ASSERT_TRUE(expected);
    for (const auto* text : { "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z", "2024-05-01T12:00:00+02:00",
             "2024-05-01 10:00:00+00:00", "2024-05-01T10:00:00.000000+00:00" }) {
        EXPECT_EQ(ChannelTimestamps::parseTimestamp(text, utc), expected) << text;
    }
    // Without a zone the text is a wall-clock time where the machine is.
    EXPECT_EQ(ChannelTimestamps::parseTimestamp("2024-05-01T12:00:00", berlin), expected);
    for (const auto* text : { "", "soon", "2024-05-01", "2024-02-30T10:00:00", "2024-05-01T10:00:00Zjunk" }) {
        EXPECT_EQ(ChannelTimestamps::parseTimestamp(text, utc), std::nullopt) << text;
    }
}

TEST(ChannelTimestamps, LabelsAgesInWholeUnits)
{
    const auto utc = Support::Calendar::named("UTC");
    const auto now = *Support::Date::parseIso8601("2024-05-20T12:00:00Z");
    const auto ago = [&](double seconds) { return std::optional(now.addingSeconds(-seconds).iso8601()); };
    struct Case {
        std::optional<std::string> timestamp;
        const char* label;
    };
    const std::vector<Case> cases {
        { std::nullopt, "now" },
        { "garbage", "now" },
        { ago(-30), "now" },
        { ago(59), "now" },
        { ago(60), "1m" },
        { ago(3599), "59m" },
        { ago(3600), "1h" },
        { ago(86399), "23h" },
        { ago(6 * 86400 + 23 * 3600), "6d" },
        { ago(7 * 86400), "May 13" },
        { "2024-01-05T12:00:00Z", "Jan 5" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelTimestamps::relativeTimeLabel(c.timestamp, now, utc), c.label)
            << c.timestamp.value_or("none");
    }
}

TEST(ChannelUnseenMentions, CountsOthersMentionsNewerThanTheMarker)
{
    const std::string me = "u-ana";
    struct Case {
        const char* name;
        ChannelsKit::ChannelMessage message;
        std::optional<std::string> marker;
        int count;
    };
    const std::vector<Case> cases {
        { "own message", message("m", me, "2024-05-01T10:00:01Z", { me }), std::nullopt, 0 },
        { "the companion's", message("m", "u-bo", "2024-05-01T10:00:01Z", { me }, "zibbo"), std::nullopt, 0 },
        { "a capital Zibbo is a member", message("m", "u-bo", "2024-05-01T10:00:01Z", { me }, "Zibbo"), std::nullopt,
            1 },
        { "not mentioning me", message("m", "u-bo", "2024-05-01T10:00:01Z", { "u-cy" }), std::nullopt, 0 },
        { "no marker, no time", message("m", "u-bo", std::nullopt, { me }), std::nullopt, 1 },
        { "unparsable marker", message("m", "u-bo", "2024-05-01T09:00:00Z", { me }), "yesterday", 1 },
        { "exactly at the marker", message("m", "u-bo", "2024-05-01T10:00:00Z", { me }), "2024-05-01T10:00:00Z", 0 },
        { "a second later", message("m", "u-bo", "2024-05-01T10:00:01Z", { me }), "2024-05-01T10:00:00Z", 1 },
        { "same instant in other forms", message("m", "u-bo", "2024-05-01T12:00:00.000+02:00", { me }),
            "2024-05-01T10:00:00Z", 0 },
        { "a microsecond later", message("m", "u-bo", "2024-05-01T10:00:00.000001Z", { me }), "2024-05-01T10:00:00Z",
            1 },
        { "no time once a marker parses", message("m", "u-bo", std::nullopt, { me }), "2024-05-01T10:00:00Z", 0 },
        { "unparsable time", message("m", "u-bo", "soon", { me }), "2024-05-01T10:00:00Z", 0 },
    };
    for (const auto& c : cases) {
        ParsedTimestamps times;
        EXPECT_EQ(countUnseenMentions({ c.message }, c.marker, me, times), c.count) << c.name;
    }
    ParsedTimestamps times;
    EXPECT_EQ(countUnseenMentions({ message("m", "u-bo", std::nullopt, { me }) }, std::nullopt, std::nullopt, times), 0)
        << "without a user";
}

TEST(ChannelUnseenMentions, ParsesEachTimestampOnceAcrossRecounts)
{
    std::vector<ChannelsKit::ChannelMessage> messages;
    for (int i = 0; i < 50; ++i) {
        messages.push_back(message("m" + std::to_string(i), "u-bo",
            "2024-05-01T10:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z", { "u-ana" }));
    }
    ParsedTimestamps times;
    EXPECT_EQ(countUnseenMentions(messages, "2024-05-01T10:00:39Z", "u-ana", times), 10);
    EXPECT_EQ(times.parsedCount(), 50u);
    EXPECT_EQ(countUnseenMentions(messages, "2024-05-01T10:00:39Z", "u-ana", times), 10);
    EXPECT_EQ(times.parsedCount(), 50u);
}

TEST(ChannelUnseenMentions, TheNewestTimeWinsAndTheFirstOfEqualInstants)
{
    ParsedTimestamps times;
    EXPECT_EQ(newestCreatedAt({}, times), std::nullopt);
    EXPECT_EQ(newestCreatedAt({ message("a", "u", std::nullopt) }, times), std::nullopt);
    EXPECT_EQ(newestCreatedAt({ message("a", "u", "2024-05-01T10:00:00Z"), message("b", "u", "soon"),
                                  message("c", "u", "2024-05-01T12:00:00+02:00"), message("d", "u", "2024-04-01T10:00:00Z") },
                  times),
        "2024-05-01T10:00:00Z");
    EXPECT_EQ(newestCreatedAt({ message("b", "u", "soon") }, times), "soon");
}

} // namespace
