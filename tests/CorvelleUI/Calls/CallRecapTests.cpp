#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CorvelleUI/Calls/CallRecap.h"

namespace CorvelleUI::CallRecap {
namespace {

TEST(CallRecap, HeadingsMatchInAnyCaseInBoldAndWithASeparatedRest)
{
    struct Case {
        const char* line;
        std::optional<Heading> heading;
    };
    const std::vector<Case> cases {
        { "TL;DR", Heading { "TL;DR", std::nullopt } },
        { "tl;dr \u2014 We ship Friday.", Heading { "TL;DR", "We ship Friday." } },
        { "**Action items**", Heading { "Action items", std::nullopt } },
        { "ACTION ITEMS:", Heading { "Action items", "" } },
        { "**What went well** - \tthe demo ", Heading { "What went well", "the demo" } },
        { "To improve \u2013 pacing", Heading { "To improve", "pacing" } },
        { "Decisions: none", Heading { "Decisions", "none" } },
        { "## Decisions", std::nullopt },
        { "- Decisions", std::nullopt },
        { "Decisions made", std::nullopt },
        { "***Decisions***", std::nullopt },
        { "", std::nullopt },
        // The heading's own punctuation is literal: "TL;DR" never matches "TLxDR".
        { "TL.DR", std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(matchHeading(row.line), row.heading) << row.line;
}

TEST(CallRecap, ASummaryIsCutAtItsHeadingsWithItsLeadingTextFirst)
{
    struct Case {
        const char* name;
        std::string summary;
        std::vector<Section> sections;
    };
    const std::vector<Case> cases {
        { "no heading: one trimmed summary", "\n  Just words.\n\n", { { "", "Just words." } } },
        { "leading text, then two sections",
            "Intro line\n\nTL;DR \u2014 Ship it.\nmore\n## Decisions\nACTION ITEMS:\n- one\n  - two",
            { { "", "Intro line" }, { "TL;DR", "Ship it.\nmore\n## Decisions" }, { "Action items", "- one\n  - two" } } },
        { "a blank lead is left out", "  \n**What went well**\n- demo", { { "What went well", "- demo" } } },
        { "an empty section keeps its heading", "Decisions\nTo improve: pace",
            { { "Decisions", "" }, { "To improve", "pace" } } },
        { "a heading twice gives two sections", "Decisions: a\nDecisions: b",
            { { "Decisions", "a" }, { "Decisions", "b" } } },
    };
    for (const auto& row : cases)
        EXPECT_EQ(parseRecapSections(row.summary), row.sections) << row.name;

    EXPECT_TRUE(recapSections(std::nullopt).empty());
    EXPECT_TRUE(recapSections(std::string(" \n\t ")).empty());
}

TEST(CallRecap, TheCacheServesTheSameSummaryOnceAndStaysBounded)
{
    const std::string summary = "TL;DR: cache me " + std::to_string(reinterpret_cast<std::uintptr_t>(&summary));
    const auto before = cachedSummaryCount();
    const auto first = recapSections(summary);
    EXPECT_EQ(cachedSummaryCount(), std::min(before + 1, cacheCapacity));
    EXPECT_EQ(recapSections(summary), first);
    EXPECT_EQ(cachedSummaryCount(), std::min(before + 1, cacheCapacity));

    // Many threads and many summaries at once: every answer right, the cache within its bound.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([thread, &wrong] {
            for (int index = 0; index < 200; ++index) {
                const auto text = "Decisions: d" + std::to_string(thread * 1000 + index);
                const auto sections = recapSections(text);
                if (sections.size() != 1 || sections[0].body != "d" + std::to_string(thread * 1000 + index))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cachedSummaryCount(), cacheCapacity);
}

TEST(CallRecap, EachSectionHasItsLookLabelAndItems)
{
    struct Case {
        const char* title;
        const char* label;
        SectionStyle style;
    };
    const std::vector<Case> cases {
        { "", "Summary", { "text.quote", "textSecondary", false, false, false } },
        { "TL;DR", "TL;DR", { "sparkles", "accentBright", false, true, false } },
        { "What went well", "Went well", { "checkmark.seal.fill", "wentWell", true, false, false } },
        { "To improve", "To improve", { "target", "toImprove", true, false, false } },
        { "Decisions", "Decisions", { "flag.fill", "accent", true, false, false } },
        { "Action items", "Actions", { "checklist", "purple", true, false, true } },
    };
    for (const auto& row : cases) {
        EXPECT_EQ(sectionStyle(row.title), row.style) << row.title;
        EXPECT_EQ(tabLabel(row.title), row.label) << row.title;
    }
    EXPECT_EQ(bodyItems("- one\n\n  \u2022 two \n  \nthree"), (std::vector<std::string> { "- one", "\u2022 two", "three" }));
    for (const auto& [item, shown] : std::vector<std::pair<std::string, std::string>> { { "- one", "one" },
             { "\u2022 two", "two" }, { "three", "three" }, { "-- twice", "- twice" }, { "\u2014 dash", "dash" },
             { "* star", "star" }, { "\u2013en", "en" } })
        EXPECT_EQ(stripBulletMarker(item), shown) << item;
}

TEST(CallRecap, TimeMarksTimedLinesAndTheExcerptAroundAMoment)
{
    struct Stamp {
        const char* line;
        std::optional<std::int64_t> seconds;
    };
    for (const auto& row : std::vector<Stamp> { { "[02:05] Ann: hi", 125 }, { "[75:00] Bo", 4500 },
             { "[1:02:05] Ann", std::nullopt }, { "[00:60] x", std::nullopt }, { "[-1:00] x", std::nullopt },
             { "[a:05] x", std::nullopt }, { "02:05 x", std::nullopt }, { "[02:05 x", std::nullopt },
             { "[::02::05] x", 125 } })
        EXPECT_EQ(lineStamp(row.line), row.seconds) << row.line;

    const std::string transcript = "Preface\n[00:10] Ann: one\n  continues \n\n[00:40] Bo: two\n[01:41] Ann: three";
    EXPECT_EQ(timedLines(transcript), (std::vector<TimedLine> { { 0, "Preface" }, { 10, "[00:10] Ann: one\ncontinues" },
                                          { 40, "[00:40] Bo: two" }, { 101, "[01:41] Ann: three" } }));

    struct Moment {
        std::int64_t millis;
        const char* excerpt;
    };
    for (const auto& row : std::vector<Moment> {
             { 40'000, "[00:10] Ann: one\ncontinues\n[00:40] Bo: two" },
             { 30'000, "Preface\n[00:10] Ann: one\ncontinues\n[00:40] Bo: two" },
             { 70'000, "[00:40] Bo: two" },
             { 71'000, "[01:41] Ann: three" },
             { -5'000, "Preface\n[00:10] Ann: one\ncontinues" },
         })
        EXPECT_EQ(excerpt(row.millis, transcript), row.excerpt) << row.millis;
    // Two lines equally far: the earlier one.
    EXPECT_EQ(excerpt(100'000, "[00:00] a\n[03:20] b"), "[00:00] a");
    EXPECT_EQ(excerpt(5'000, ""), "");

    for (const auto& [millis, stamp] : std::vector<std::pair<std::int64_t, std::string>> {
             { 125'000, "02:05" }, { 3'725'000, "62:05" }, { -10, "00:00" }, { 999, "00:00" } })
        EXPECT_EQ(momentStamp(millis), stamp) << millis;
}

TEST(CallRecap, TheRawSwitchNotesCopyAndLensName)
{
    EXPECT_FALSE(hasDistinctRaw(std::nullopt, "a"));
    EXPECT_FALSE(hasDistinctRaw(std::string(" \n "), "a"));
    EXPECT_FALSE(hasDistinctRaw(std::string("same"), "same"));
    EXPECT_TRUE(hasDistinctRaw(std::string("raw"), "polished"));

    EXPECT_EQ(noteLines("ship it\n\n  ask Bo "), (std::vector<NoteLine> { { "ship it", false }, { "ask Bo", false } }));
    EXPECT_EQ(noteLines("ship it\n\n---expanded---\nship it\n\u2192 Ann said Friday"),
        (std::vector<NoteLine> { { "ship it", false }, { "\u2192 Ann said Friday", true } }));
    EXPECT_EQ(noteLines("raw only\n\n---expanded---\n   \n"), (std::vector<NoteLine> { { "raw only", false } }));
    EXPECT_TRUE(noteLines("  \n \n").empty());

    EXPECT_EQ(copiedText(std::string("TL;DR: x"), "[00:01] a"), "TL;DR: x\n\n[00:01] a");
    EXPECT_EQ(copiedText(std::nullopt, "t"), "\n\nt");

    const std::vector<AppCore::CallLens> lenses { { .id = "lens_sales", .name = "Sales call" },
        { .id = "mine", .name = "<b>Mine</b>" } };
    EXPECT_EQ(lensDisplayName(std::nullopt, lenses), "Standard");
    EXPECT_EQ(lensDisplayName(std::string("mine"), lenses), "<b>Mine</b>");
    EXPECT_EQ(lensDisplayName(std::string("gone"), lenses), "Deleted lens");
    EXPECT_EQ(lensDisplayName(std::string("gone"), {}), "Deleted lens");
}

} // namespace
} // namespace CorvelleUI::CallRecap
