#include <gtest/gtest.h>

#include "ChannelsKit/ChannelCallSummary.h"

namespace ChannelCallSummaryTestSupport {

using namespace ChannelsKit;
using ChannelCallSummary::LineKind;

const std::string summaryOpening = "You are summarizing a team call for the channel's shared memory. Be faithful to "
                                   "the transcript and never invent facts.\n";
const std::string summaryRubric = "Assess how well this meeting went against a general rubric \u2014 clear outcomes, "
                                  "decisions, and next steps with owners. Cite only what was actually said; never "
                                  "invent. Be specific and brief.\n";
const std::string summaryFormat = "Reply in EXACTLY this format, nothing else:\n"
                                  "SUMMARY: <2\u20134 sentence summary of what was discussed and decided>\n"
                                  "NOTE: <one short follow-up or next step, or \"None\" if there isn't one>\n"
                                  "PERFORMANCE: <\"What went well\" then \"To improve\", then a brief item-by-item "
                                  "check against the playbook (or rubric); cite only what was said>\n"
                                  "\n"
                                  "Transcript:\n";

WovenLine summaryLine(std::string label, std::string text)
{
    WovenLine line;
    line.speakerLabel = std::move(label);
    line.text = std::move(text);
    return line;
}

TEST(ChannelCallSummary, PromptIsTheFivePiecesByteForByte)
{
    const std::vector<WovenLine> lines { summaryLine("a", "Hello there"), summaryLine("b", "Hi  <b>&</b>") };
    struct Case {
        const char* name;
        std::optional<std::string> lens;
        std::optional<std::string> playbook;
        std::vector<WovenLine> lines;
        std::string expected;
    };
    const std::string playbookPiece = "Assess how well this meeting met its playbook. Cite only what was actually said; "
                                      "never invent. Be specific and brief. Check each playbook item against the "
                                      "transcript, item by item.\nPlaybook:\n";
    const std::vector<Case> cases {
        { "no lens, no playbook", std::nullopt, std::nullopt, lines,
            summaryOpening + summaryRubric + summaryFormat + "a: Hello there\nb: Hi  <b>&</b>" },
        { "lens and playbook kept untrimmed", std::string(" Look for risks.\n"), std::string("- one\n- two\n"), lines,
            summaryOpening + "Apply this lens when you summarize:  Look for risks.\n\n" + playbookPiece
                + "- one\n- two\n\n" + summaryFormat + "a: Hello there\nb: Hi  <b>&</b>" },
        { "blank lens and blank playbook fall back", std::string(" \n\t "), std::string("\n  \n"), lines,
            summaryOpening + summaryRubric + summaryFormat + "a: Hello there\nb: Hi  <b>&</b>" },
        { "empty transcript ends after the heading", std::nullopt, std::string("Checklist"), {},
            summaryOpening + playbookPiece + "Checklist\n" + summaryFormat },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelCallSummary::summaryPrompt(c.lines, c.lens, c.playbook), c.expected) << c.name;
    }
}

TEST(ChannelCallSummary, RecognisesOnlyPrefixesAfterSpacesAndTabs)
{
    struct Case {
        std::string line;
        std::optional<LineKind> kind;
        std::string rest;
    };
    const std::vector<Case> cases {
        { "SUMMARY: We met.", LineKind::summary, " We met." },
        { " \t summary:x", LineKind::summary, "x" },
        { "Note:None", LineKind::note, "None" },
        { "PerFormance:  Went  well ", LineKind::performance, "  Went  well " },
        { "note:", LineKind::note, "" },
        { "**SUMMARY:** bold", std::nullopt, "" },
        { "- NOTE: bullet", std::nullopt, "" },
        { "\vsummary: vertical tab is not skipped", std::nullopt, "" },
        { "summary without colon", std::nullopt, "" },
        { "", std::nullopt, "" },
        { "   ", std::nullopt, "" },
    };
    for (const auto& c : cases) {
        const auto parsed = ChannelCallSummary::parseSummaryLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->first, *c.kind) << c.line;
            EXPECT_EQ(std::string(parsed->second), c.rest) << c.line;
        }
    }
}

TEST(ChannelCallSummary, ReplyFallsIntoThreeTrimmedSections)
{
    struct Case {
        const char* name;
        std::string reply;
        CallSummaryReply expected;
    };
    const std::vector<Case> cases {
        { "four lines", "SUMMARY: First.\nSecond line.\nNOTE: None\nPERFORMANCE: Good.",
            { "First.\nSecond line.", "", "Good." } },
        { "none in capitals and spaced", "summary: S\nnote:   NONE  \nperformance: P", { "S", "", "P" } },
        { "none with a full stop stays", "summary: S\nnote: None.", { "S", "None.", "" } },
        { "text before the first prefix is summary", "Intro\n\nSUMMARY: more\nNOTE: call back",
            { "Intro\n\n more", "call back", "" } },
        { "inner spacing kept, ends trimmed", "SUMMARY:   a   b  \n\n\nNOTE:\tx  y\t\n", { "a   b", "x  y", "" } },
        { "repeated prefix appends", "NOTE: one\nSUMMARY: s\nNOTE: two", { "s", "one\n two", "" } },
        { "a tab before the prefix", "\tSUMMARY: tabbed\n \tNOTE: n", { "tabbed", "n", "" } },
        { "a bullet is no prefix", "SUMMARY: s\n- NOTE: not a note", { "s\n- NOTE: not a note", "", "" } },
        { "no prefixes at all", "\n  Just some text.\nAnd more.  \n", { "Just some text.\nAnd more.", "", "" } },
        { "empty reply", "", { "", "", "" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelCallSummary::parseSummaryReply(c.reply), c.expected) << c.name;
    }
}

} // namespace ChannelCallSummaryTestSupport
