#include "AppCore/TurnRules.h"

#include <gtest/gtest.h>

namespace TurnRules = AppCore::TurnRules;

namespace {

// `count` words with `sentenceEnds` of them closing a sentence (the last ones first), so the
// text ends a sentence exactly when `sentenceEnds` > 0.
std::string line(int count, int sentenceEnds)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += "palavra";
        if (i >= count - sentenceEnds)
            text += '.';
    }
    return text;
}

} // namespace

TEST(TurnRules, SplitsWordsAtUnicodeWhitespace)
{
    EXPECT_EQ(TurnRules::words("  one  two\tthree\n "), (std::vector<std::string> { "one", "two", "three" }));
    EXPECT_EQ(TurnRules::words("ol\u00E1\u00A0caf\u0065\u0301\u2028\U0001F44D\U0001F3FD"),
        (std::vector<std::string> { "ol\u00E1", "cafe\u0301", "\U0001F44D\U0001F3FD" }));
    EXPECT_EQ(TurnRules::wordCount(""), 0);
    EXPECT_EQ(TurnRules::wordCount(" \t\r\n "), 0);
    EXPECT_EQ(TurnRules::wordCount("n\u00E3o sei, talvez"), 3);
}

TEST(TurnRules, CountsSentenceEnds)
{
    struct Case {
        std::string text;
        std::int64_t count;
    };
    const std::vector<Case> cases = {
        { "It costs 3.50 dollars. Can you pay?", 2 },
        { "Wait...", 1 },
        { "Really?!", 1 },
        { "He said \"stop.\"", 1 },
        { "no terminal marks here", 0 },
        { "", 0 },
        { "Hmm\u2026 ok. Sure! Fine?", 4 },
        { "(Is it?) Yes.", 2 },
        { "e.g.this", 0 },
        { "Ol\u00E1. Tudo bem?\u00BB Sim.", 3 },
        { "Done.\u00A0Next", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TurnRules::sentenceCount(c.text), c.count);
    }
}

TEST(TurnRules, DecidesWhetherATextEndsASentence)
{
    struct Case {
        std::string text;
        bool ends;
    };
    const std::vector<Case> cases = {
        { "This is done.   ", true }, { "(Are you sure?)", true }, { "She said \u201CI will.\u201D", true },
        { "Acabou\u2026\n", true }, { "no mark", false }, { "", false }, { "   ", false }, { "Is it? )", false },
        { "\"\"", false }, { "done.\u0301", false }, // a mark carrying a combining accent is not a full stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TurnRules::endsSentence(c.text), c.ends);
    }
}

TEST(TurnRules, JoinsShortSegmentsWhateverThePause)
{
    EXPECT_TRUE(TurnRules::shouldJoin(line(200, 10), 0, "two words", 10'000));
    EXPECT_TRUE(TurnRules::shouldJoin("Anything.", 0, "", 60'000));
}

TEST(TurnRules, StartsANewLineAfterALongPause)
{
    EXPECT_FALSE(TurnRules::shouldJoin("short", 1'000, "three new words", 3'000));
    EXPECT_TRUE(TurnRules::shouldJoin("short", 1'000, "three new words", 2'999));
    // 1999 ms leaves the decision to the length rules: a long, finished line still splits.
    EXPECT_FALSE(TurnRules::shouldJoin(line(150, 1), 1'000, "three new words", 2'999));
    // An overlap never splits.
    EXPECT_TRUE(TurnRules::shouldJoin("short", 5'000, "three new words", 1'000));
}

TEST(TurnRules, LetsShortLinesGrowAndLongOnesGrowOnlyMidSentence)
{
    struct Case {
        std::string previous;
        bool joins;
    };
    const std::vector<Case> cases = {
        { "", true },
        { line(149, 4), true },
        { line(149, 5), false },
        { line(149, 5) + " and then", true },
        { line(150, 0), true },
        { line(150, 1), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous.substr(0, 40) + " ... " + std::to_string(TurnRules::wordCount(c.previous)));
        EXPECT_EQ(TurnRules::shouldJoin(c.previous, 0, "three more words", 500), c.joins);
    }
}

TEST(TurnRules, ExtremeTimestampsDoNotOverflow)
{
    EXPECT_FALSE(TurnRules::shouldJoin("a", INT64_MIN, "three more words", INT64_MAX));
    EXPECT_TRUE(TurnRules::shouldJoin("a", INT64_MAX, "three more words", INT64_MIN));
}
