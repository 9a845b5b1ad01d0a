#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <ZibboCore/ZibboTypewriter.h>

namespace ZibboTests {
namespace {

using namespace ZibboCore::ZibboTypewriter;

std::vector<double> timesOf(const std::vector<Step>& schedule)
{
    std::vector<double> times;
    for (const Step& step : schedule)
        times.push_back(step.time);
    return times;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_NEAR(actual[index], expected[index], 1e-9) << name << " at " << index;
}

TEST(ZibboTypewriter, SchedulesEachPauseRuleAsATable)
{
    const std::string fence = "```\ncode\n```";
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> times;
    };
    const double fast = baseDelay * speedUpFactor;
    const std::vector<Case> cases {
        { "empty", "", {} },
        { "whitespace only", " \n\t \n", {} },
        { "two words", "hello world", { 0, 0.065 } },
        { "a comma, then a full stop", "one, two. three", { 0, 0.18, 0.5 } },
        { "faster after two sentence ends", "A. B. c d", { 0, 0.32, 0.64, 0.64 + fast } },
        { "a colon is no sentence end", "A: B. c d", { 0, 0.32, 0.64, 0.64 + 0.065 } },
        { "a blank line", "one\n\ntwo", { 0, 0.45 } },
        { "one line feed", "one\ntwo", { 0, 0.18 } },
        { "one line feed after a sentence", "one.\ntwo", { 0, 0.32 } },
        { "a line feed after a colon keeps the colon's pause", "one:\ntwo", { 0, 0.32 } },
        { "crlf line feeds count", "one\r\n\r\ntwo", { 0, 0.45 } },
        { "one fenced block", fence, { 0 } },
        { "a word after a block", fence + "\nafter", { 0, 0.45 } },
        { "a block after words, on the next line", "before\n" + fence, { 0, 0.45 } },
        { "a block after words and a blank line", "before\n\n\n" + fence, { 0, 0.45 } },
        { "a table is one step", "intro\n| A | B |\n|---|---|\n| 1 | 2 |\nend", { 0, 0.45, 0.9 } },
        { "a closing quote after the full stop", "He said \"no.\" Then", { 0, 0.065, 0.13, 0.45 } },
        { "a colon before a closing parenthesis", "(see:) next", { 0, 0.32 } },
        { "emphasis marks end no sentence", "*bold* next", { 0, 0.065 } },
        { "an ellipsis ends a sentence", "wait\u2026 then", { 0, 0.32 } },
    };
    for (const Case& test : cases)
        expectNear(timesOf(steps(test.text)), test.times, test.name);
}

TEST(ZibboTypewriter, CompressesALongScheduleToEightSecondsKeepingItsProportions)
{
    // 25 paragraph pauses of 0.45 s would end at 11.25 s.
    std::string text = "w";
    for (int index = 0; index < 25; ++index)
        text += "\n\nw";
    const auto schedule = steps(text);
    ASSERT_EQ(schedule.size(), 26U);
    EXPECT_DOUBLE_EQ(schedule.back().time, maxDuration);
    for (std::size_t index = 0; index < schedule.size(); ++index)
        EXPECT_NEAR(schedule[index].time, 0.45 * static_cast<double>(index) * 8.0 / 11.25, 1e-9);
    EXPECT_NEAR(duration(schedule), 8.0 + wordFade, 1e-12);
}

TEST(ZibboTypewriter, FramesFadeWordsAndBlocksAsATable)
{
    const auto twoWords = steps("hello world");
    const auto oneBlock = steps("```\ncode\n```");
    const auto blockThenWord = steps("```\ncode\n```\nafter");
    struct Case {
        const char* name;
        const std::vector<Step>* schedule;
        double t;
        std::size_t revealed;
        std::vector<double> wordAlphas;
        std::optional<double> blockAlpha;
    };
    const std::vector<Case> cases {
        { "before the start", &twoWords, -0.01, 0, {}, std::nullopt },
        { "a word at its own time is revealed at 0", &twoWords, 0, 1, { 0 }, std::nullopt },
        { "both fading", &twoWords, 0.1, 2, { 0.1 / 0.12, 0.035 / 0.12 }, std::nullopt },
        { "the first has faded", &twoWords, 0.15, 2, { 0.085 / 0.12 }, std::nullopt },
        { "at the duration", &twoWords, 0.185, 2, {}, std::nullopt },
        { "a block half way", &oneBlock, 0.1, 1, {}, 0.5 },
        { "a block faded", &oneBlock, 0.2, 1, {}, std::nullopt },
        { "a word after a block stops the walk at the block", &blockThenWord, 0.5, 2, { 0.05 / 0.12 }, std::nullopt },
        { "an older block gives no block alpha", &blockThenWord, 0.46, 2, { 0.01 / 0.12 }, std::nullopt },
    };
    for (const Case& test : cases) {
        const Frame result = frame(*test.schedule, test.t);
        EXPECT_EQ(result.revealed, test.revealed) << test.name;
        expectNear(result.wordAlphas, test.wordAlphas, test.name);
        ASSERT_EQ(result.blockAlpha.has_value(), test.blockAlpha.has_value()) << test.name;
        if (test.blockAlpha) {
            EXPECT_NEAR(*result.blockAlpha, *test.blockAlpha, 1e-9) << test.name;
        }
    }
    EXPECT_EQ(frame({}, 1.0), Frame {});
    EXPECT_EQ(frame(twoWords, std::nan("")), Frame {});
}

TEST(ZibboTypewriter, RevealsPrefixesEndingOnWholeCharacters)
{
    // "e" and a combining acute accent, and a flag of two regional indicators: one character each.
    const std::string text = "cafe\u0301 \U0001F1EB\U0001F1F7 end  \n";
    const auto schedule = steps(text);
    ASSERT_EQ(schedule.size(), 3U);
    EXPECT_EQ(revealedText(text, schedule, 0), "");
    EXPECT_EQ(revealedText(text, schedule, 1), "cafe\u0301");
    EXPECT_EQ(revealedText(text, schedule, 2), "cafe\u0301 \U0001F1EB\U0001F1F7");
    EXPECT_EQ(revealedText(text, schedule, 3), text) << "the whole text, trailing whitespace included";
    EXPECT_EQ(revealedText("", {}, 3), "");
}

TEST(ZibboTypewriter, FindsFencesAndTablesAsBlockRanges)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> blocks;
    };
    const std::vector<Case> cases {
        { "an unclosed fence runs to the end", "a\n```js\nx\n", { "```js\nx\n" } },
        { "a language word does not close", "```\nx\n```js\ny\n```\nz", { "```\nx\n```js\ny\n```\n" } },
        { "spaces around the closer close it", "```\nx\n  ```  \nz", { "```\nx\n  ```  \n" } },
        { "a table and a fence", "| A |\n|---|\n| 1 |\ntext\n```\nq\n```", { "| A |\n|---|\n| 1 |\n", "```\nq\n```" } },
        { "a ragged table is no block", "| A | B |\n|---|---|\n| 1 |", {} },
    };
    for (const Case& test : cases) {
        std::vector<std::string> found;
        for (const Range& range : blockRanges(test.text))
            found.push_back(test.text.substr(range.begin, range.end - range.begin));
        EXPECT_EQ(found, test.blocks) << test.name;
    }
}

TEST(ZibboTypewriter, JudgesWordBoundariesAfterClosingMarks)
{
    const std::vector<std::pair<std::string, Boundary>> cases {
        { "end.\u201D", Boundary::sentence },
        { "see:)", Boundary::colon },
        { "*bold*", Boundary::none },
        { "list,", Boundary::clause },
        { "semi;_", Boundary::clause },
        { "really?!\u00BB", Boundary::sentence },
        { "\"')]}", Boundary::none },
        { "word", Boundary::none },
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(boundary(word), expected) << word;
}

TEST(ZibboTypewriter, GivesTheLastWordsInReadingOrder)
{
    const std::string text = "  one\ttwo \u00E9three  ";
    const auto all = tailWordRanges(text, 5);
    std::vector<std::string> words;
    for (const Range& range : all)
        words.push_back(text.substr(range.begin, range.end - range.begin));
    EXPECT_EQ(words, (std::vector<std::string> { "one", "two", "\u00E9three" }));
    const auto last = tailWordRanges(text, 1);
    ASSERT_EQ(last.size(), 1U);
    EXPECT_EQ(text.substr(last[0].begin, last[0].end - last[0].begin), "\u00E9three");
    EXPECT_TRUE(tailWordRanges(text, 0).empty());
    EXPECT_TRUE(tailWordRanges("   ", 3).empty());
}

} // namespace
} // namespace ZibboTests
