#include <gtest/gtest.h>

#include "DictationCoordinator/TrivialTake.h"

using namespace DictationCoordinator;

TEST(TrivialTake, DecidesWhichTranscriptsGoInWithoutTheModel)
{
    const struct {
        const char* text;
        bool trivial;
    } cases[] = {
        { "", false },
        { "   ", false },
        { "ok", true },
        { "sounds good, thanks", true },
        { "see you tomorrow!!", true },
        { "Dr. Smith called", false },
        { "3.5 percent", false },
        { "one two three four five six seven eight", true },
        { "one two three four five six seven eight nine", false },
        { "a, b, c", true },
        { "a, b, c, d", false },
        { "new line please", false },
        { "Period.", false },
        { "scratch that", false },
        { "Actually, no", false },
        { "new - line", true },
        { "firstly", true },
        { "hello\nworld", false },
        { "hello\u2028world", false },
        { "\nhello world\n", true },
        { "nova linha", false },
        { "novo para\u0301grafo", false }, // decomposed accent still matches
        { "ALIÁS", false },
        { "what?", true },
        { "wait\u2026 what", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrivialTake::isTrivial(c.text), c.trivial) << '"' << c.text << '"';
    }
}

TEST(TrivialTake, TidiesCapitalAndFullStop)
{
    const struct {
        const char* text;
        const char* tidy;
    } cases[] = {
        { "", "" },
        { "   ", "" },
        { "ok", "Ok" },
        { "sounds good, thanks", "Sounds good, thanks." },
        { "see you tomorrow!!", "See you tomorrow!!" },
        { "note this:", "Note this:" },
        { "buy milk, eggs, bread;", "Buy milk, eggs, bread." },
        { "hello ,", "Hello " },
        { "\u00dfig deal here", "SSig deal here." },
        { "  \u00e9t\u00e9 chaud ok  ", "\u00c9t\u00e9 chaud ok." },
        { "all done \u2026", "All done \u2026" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrivialTake::tidy(c.text), c.tidy) << '"' << c.text << '"';
    }
}

TEST(TrivialTake, TablesHoldTheFourMarksAndEveryCommandPhrase)
{
    EXPECT_EQ(TrivialTake::terminalPunctuation().size(), 4u);
    EXPECT_EQ(TrivialTake::commandPhrases().size(), 21u);
    EXPECT_EQ(TrivialTake::commandPhrases()[1], (std::vector<std::string> { "novo", "par\u00e1grafo" }));
}
