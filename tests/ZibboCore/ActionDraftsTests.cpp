#include <limits>

#include <gtest/gtest.h>

#include <Store/MemoryStore.h>
#include <ZibboCore/ActionDrafts.h>

#include "ZibboCore/ZibboFixtures.h"

namespace ZibboTests {
namespace {

using namespace ZibboCore;

Support::Date utc(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    return Support::Calendar::named("UTC").date(year, month, day, hour, minute, second);
}

TEST(ActionDraftParser, ReadsAnEmailDraftWithItsRecipientsAsWritten)
{
    const auto draft = ActionDraftParser::email(R"({"to":["me"," ana@example.com ","",3],"subject":"Recap",
        "body":"Hi Ana","provenance":{"to":["grounded:R1","grounded:R2"],"subject":"inferred","body":5},
        "extra":true})",
        "#2");
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(*draft,
        (EmailDraft { "#2", { "me", " ana@example.com ", "" }, "Recap", "Hi Ana",
            { { "to", "grounded:R1" }, { "subject", "inferred" } } }));

    const auto bare = ActionDraftParser::email(R"({"subject":"S","body":"B"})", "#0");
    ASSERT_TRUE(bare.has_value());
    EXPECT_TRUE(bare->to.empty());
    EXPECT_TRUE(bare->provenance.empty());
    EXPECT_TRUE(ActionDraftParser::email(R"({"to":"ana@example.com","subject":"S","body":"B"})", "#0")->to.empty());
}

TEST(ActionDraftParser, RefusesTextThatIsNotAStrictJSONObjectOrLacksARequiredField)
{
    const char* emails[] = {
        R"({"subject":"S","body":"B",})", // trailing comma
        "{\"subject\":\"S\", // note\n\"body\":\"B\"}", // comment
        R"(/* c */ {"subject":"S","body":"B"})",
        R"([{"subject":"S","body":"B"}])", // top-level array
        R"({"subject":"S","body":"B")", // half streamed
        R"("text")",
        "",
        "null",
        R"({"body":"B"})",
        R"({"subject":"","body":"B"})",
        R"({"subject":"S","body":""})",
        R"({"subject":"S"})",
        R"({"subject":1,"body":"B"})",
        R"({"subject":"S","body":null})",
        R"({'subject':'S','body':'B'})",
        "{\"subject\":\"S\xff\",\"body\":\"B\"}",
    };
    for (const char* text : emails) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ActionDraftParser::email(text, "#1").has_value());
    }
    const char* events[] = { R"({"title":"T",})", R"([{"title":"T"}])", R"({"notes":"n"})", R"({"title":""})",
        R"({"title":3})", R"({"title":null})", "{\"title\":\"T\"} // done" };
    for (const char* text : events) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ActionDraftParser::event(text, "#1").has_value());
    }
    // Surrounding white space is allowed.
    EXPECT_TRUE(ActionDraftParser::event(" \n{\"title\":\"T\"}\n ", "#1").has_value());
}

TEST(ActionDraftParser, ReadsAnEventDraftWithItsFallbacks)
{
    const auto draft = ActionDraftParser::event(R"({"title":" ","start":" 2026-07-09T14:00:00-03:00 \n",
        "end":"2026-07-09T15:00:00.5-03:00","durationMinutes":45.9,"notes":"Agenda",
        "attendees":[" ana@example.com\t","",7,"ana@example.com"],"provenance":{"attendees":"grounded:R1"}})",
        "#3");
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(*draft,
        (EventDraft { "#3", " ", utc(2026, 7, 9, 17, 0, 0), std::nullopt, 45, "Agenda",
            { "ana@example.com", "ana@example.com" }, { { "attendees", "grounded:R1" } } }));

    const auto sparse = ActionDraftParser::event(
        R"({"title":"T","start":"","durationMinutes":"45","notes":3,"attendees":"ana@example.com"})", "#0");
    ASSERT_TRUE(sparse.has_value());
    EXPECT_EQ(*sparse, (EventDraft { "#0", "T", std::nullopt, std::nullopt, std::nullopt, "", {}, {} }));
}

TEST(ActionDraftParser, ClampsDurationsBeyondSixtyFourBits)
{
    struct Case {
        const char* duration;
        std::optional<std::int64_t> minutes;
    };
    const Case cases[] = {
        { "45.9", 45 },
        { "-5.9", -5 },
        { "0", 0 },
        { "1e300", std::numeric_limits<std::int64_t>::max() },
        { "-1e300", std::numeric_limits<std::int64_t>::min() },
        { "18446744073709551615", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "true", std::nullopt },
        { "null", std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.duration);
        const auto draft
            = ActionDraftParser::event(std::string(R"({"title":"T","durationMinutes":)") + entry.duration + "}", "#0");
        ASSERT_TRUE(draft.has_value());
        EXPECT_EQ(draft->durationMinutes, entry.minutes);
    }
}

TEST(ActionDateParser, AcceptsOnlyTheInternetDateTimeWithSecondsAndAZone)
{
    struct Case {
        const char* text;
        std::optional<Support::Date> date;
    };
    const Case cases[] = {
        { "2026-07-09T14:00:00-03:00", utc(2026, 7, 9, 17, 0, 0) },
        { "2026-07-09T14:00:00Z", utc(2026, 7, 9, 14, 0, 0) },
        { "2026-07-09T14:00:00+05:30", utc(2026, 7, 9, 8, 30, 0) },
        { " \n2026-07-09T14:00:00-03:00\t\n", utc(2026, 7, 9, 17, 0, 0) },
        { "2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0) },
        { "2026-07-09T14:00:00.000-03:00", std::nullopt },
        { "2026-07-09T14:00-03:00", std::nullopt },
        { "2026-07-09 14:00:00-03:00", std::nullopt },
        { "2026-07-09T14:00:00", std::nullopt },
        { "2026-07-09", std::nullopt },
        { "2026-07-09t14:00:00z", std::nullopt },
        { "2026-07-09T14:00:00-0300", std::nullopt },
        { "2026-07-09T14:00:00-03", std::nullopt },
        { "2026-02-29T00:00:00Z", std::nullopt },
        { "2026-13-01T00:00:00Z", std::nullopt },
        { "2026-07-09T24:00:00Z", std::nullopt },
        { "2026-07-09T23:60:00Z", std::nullopt },
        { "2026-07-09T23:59:60Z", std::nullopt },
        { "2026-07-09T14:00:00+24:00", std::nullopt },
        { "2026-07-09T14:00:00Z ok", std::nullopt },
        { "tomorrow at 2", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "٢٠٢٦-07-09T14:00:00Z", std::nullopt },
        // Beyond the dates a Support::Date holds: clamped, not refused or wrapped.
        { "0000-01-01T00:00:00+01:00", Support::Date::earliest() },
        { "9999-12-31T23:59:59-23:59", Support::Date::latest() },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(ActionDateParser::date(entry.text), entry.date);
    }
}

TEST(EventDraft, EffectiveEndPrefersALaterEndThenTheDurationThenHalfAnHour)
{
    const auto start = utc(2026, 7, 9, 14, 0, 0);
    struct Case {
        std::optional<Support::Date> end;
        std::optional<std::int64_t> duration;
        Support::Date expected;
    };
    const Case cases[] = {
        { start.addingSeconds(3600), std::nullopt, start.addingSeconds(3600) },
        { start.addingSeconds(3600), 5, start.addingSeconds(3600) },
        { start, 0, start.addingSeconds(60) },
        { start.addingSeconds(-60), std::nullopt, start.addingSeconds(1800) },
        { std::nullopt, -5, start.addingSeconds(60) },
        { std::nullopt, 45, start.addingSeconds(2700) },
        { std::nullopt, std::nullopt, start.addingSeconds(1800) },
        { std::nullopt, std::numeric_limits<std::int64_t>::max(), Support::Date::latest() },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(EventDraft::effectiveEnd(start, entry.end, entry.duration), entry.expected);
}

TEST(RecipientListParser, SplitsChecksAndListsTheInvalidEntries)
{
    EXPECT_EQ(RecipientListParser::split(" ana@example.com ,\tbo@example.org,   , me,,"),
        (std::vector<std::string> { "ana@example.com", "bo@example.org", "me" }));
    EXPECT_EQ(RecipientListParser::split("a@b.c; d@e.f\ng@h.i"), (std::vector<std::string> { "a@b.c; d@e.f\ng@h.i" }));
    EXPECT_TRUE(RecipientListParser::split("").empty());
    EXPECT_EQ(RecipientListParser::split("\u00a0x@y.z\u2003"), (std::vector<std::string> { "x@y.z" }));

    struct Case {
        const char* entry;
        bool valid;
    };
    const Case cases[] = {
        { "ana@example.com", true },
        { "ana@example..com", true },
        { "a+b@x.io", true },
        { "@example.com", false },
        { "a@b@example.com", false },
        { "ana @example.com", false },
        { "ana@exa\nmple.com", false },
        { "ana@example.com\u2028", false },
        { "ana@examplecom", false },
        { "ana@.example.com", false },
        { "ana@example.com.", false },
        { "ana", false },
        { "", false },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(RecipientListParser::isValidAddress(entry.entry), entry.valid) << entry.entry;

    EXPECT_EQ(RecipientListParser::invalidEntries("me, Me, ana@example.com, bruno"),
        (std::vector<std::string> { "Me", "bruno" }));
    EXPECT_TRUE(RecipientListParser::invalidEntries("me, ana@example.com").empty());
}

class DraftGroundingCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.saveRecording(recording("R1", AppCore::Recording::Kind::call,
            "Ana said to write to ANA.Silva@Example.com. Bruno is bruno@example.org", local(2026, 3, 3), "Sync"));
        store.saveRecording(recording("R2", AppCore::Recording::Kind::note, "nothing here", local(2026, 3, 4),
            "carla@example.net in the title", "summary with dan@example.com", "notes: eve@example.com"));
    }
    const std::vector<Store::ZibboSource> cited { { "R1", "call", "Sync", local(2026, 3, 3) },
        { "R2", "note", std::nullopt, local(2026, 3, 4) } };
    Store::MemoryStore store;
};

TEST_F(DraftGroundingCheck, AGroundedRecipientNeedsNoReviewOnlyWhenTheCitedRecordingHoldsTheAddress)
{
    struct Case {
        const char* name;
        std::vector<std::string> to;
        DraftProvenance provenance;
        std::vector<Store::ZibboSource> cited;
        bool needsReview;
    };
    const std::vector<Case> cases {
        { "a cited recording that holds the address, case aside", { "ana.silva@example.com" },
            { { "to", "grounded:R1" } }, cited, false },
        { "every address in it, and me", { "me", "bruno@example.org", " ana.silva@example.com " },
            { { "to", "grounded:R1" } }, cited, false },
        { "in the title, summary or notes", { "carla@example.net", "dan@example.com", "eve@example.com" },
            { { "to", "grounded:R2" } }, cited, false },
        { "an uncited id", { "ana.silva@example.com" }, { { "to", "grounded:R1" } }, { cited[1] }, true },
        { "an unknown id", { "ana.silva@example.com" }, { { "to", "grounded:R9" } },
            { { "R9", "call", std::nullopt, local(2026, 3, 3) } }, true },
        { "a cited recording without the address", { "zoe@example.com" }, { { "to", "grounded:R1" } }, cited, true },
        { "one address of two missing", { "bruno@example.org", "zoe@example.com" }, { { "to", "grounded:R1" } }, cited,
            true },
        { "a piece of a longer address", { "silva@example.com" }, { { "to", "grounded:R1" } }, cited, true },
        { "a longer address than written", { "ana.silva@example.co" }, { { "to", "grounded:R1" } }, cited, true },
        { "inferred", { "ana.silva@example.com" }, { { "to", "inferred" } }, cited, true },
        { "no provenance", { "ana.silva@example.com" }, {}, cited, true },
        { "grounded for another field", { "ana.silva@example.com" }, { { "subject", "grounded:R1" } }, cited, true },
        { "no recipients", {}, {}, {}, false },
        { "me only", { "me" }, { { "to", "inferred" } }, {}, false },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const EmailDraft draft { "#0", entry.to, "S", "B", entry.provenance };
        EXPECT_EQ(draft.recipientsNeedReview(entry.cited, store), entry.needsReview);
        DraftProvenance eventProvenance;
        if (auto to = entry.provenance.find("to"); to != entry.provenance.end())
            eventProvenance["attendees"] = to->second;
        const EventDraft event { "#0", "T", std::nullopt, std::nullopt, std::nullopt, "", entry.to, eventProvenance };
        EXPECT_EQ(event.attendeesNeedReview(entry.cited, store), entry.needsReview);
    }
}

TEST(DraftGroundingAddresses, MatchWholeAddressesIgnoringCase)
{
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        { "mail ana@example.com today", true },
        { "mail ANA@EXAMPLE.COM.", true },
        { "<ana@example.com>", true },
        { "(ana@example.com)", true },
        { "ana@example.com", true },
        { "xana@example.com", false },
        { "ana@example.com.br", false },
        { "ana@example.community", false },
        { "ana.b@example.com", false },
        { "b.ana@example.com", false },
        { "", false },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(DraftGrounding::addressOccurs("ana@example.com", entry.text), entry.found) << entry.text;
}

} // namespace
} // namespace ZibboTests
