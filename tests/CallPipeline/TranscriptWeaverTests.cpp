#include "CallPipeline/TranscriptWeaver.h"

#include <gtest/gtest.h>

using namespace CallPipeline;

TEST(TranscriptWeaver, WeavesBothSidesIntoStampedTurns)
{
    struct Case {
        std::string name;
        std::vector<SpokenSegment> you;
        std::vector<SpokenSegment> them;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "the example", { { 0.5, 2.0, "Hi there" }, { 9.0, 11.0, "Sure." } },
            { { 2.4, 8.0, " Hello! " }, { 61.2, 63.0, "Bye" } },
            "[00:00] You: Hi there\n[00:02] Them: Hello!\n[00:09] You: Sure.\n[01:01] Them: Bye" },
        { "nothing at all", {}, {}, "" },
        { "only blank texts", { { 1, 2, "  " } }, { { 3, 4, "\n\t" } }, "" },
        { "one side only is one line", { { 4000, 4001, "later" }, { 3, 4, "first" } }, {}, "[00:03] You: first later" },
        { "a blank segment between two of one side leaves one turn", { { 1, 2, "one" }, { 5, 6, "two" } },
            { { 3, 4, " " } }, "[00:01] You: one two" },
        { "equal starts put You first", { { 7, 8, "mine" } }, { { 7, 8, "theirs" } },
            "[00:07] You: mine\n[00:07] Them: theirs" },
        { "equal starts of one side keep their order", {}, { { 5, 6, "b" }, { 2, 3, "a" }, { 5, 5.5, "c" } },
            "[00:02] Them: a b c" },
        { "inner line breaks stay, outer ones go", { { 0, 1, "\n line one\nline two \r\n" } }, {},
            "[00:00] You: line one\nline two" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(TranscriptWeaver::weave(testCase.you, testCase.them), testCase.expected) << testCase.name;
}

TEST(TranscriptWeaver, StampsWholeMinutesAndSeconds)
{
    const std::vector<std::pair<double, std::string>> cases {
        { 0, "00:00" },
        { 59.99, "00:59" },
        { -3, "00:00" },
        { 65, "01:05" },
        { 3600, "60:00" },
        { 3725.9, "62:05" },
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(TranscriptWeaver::stamp(seconds), expected) << seconds;
}
