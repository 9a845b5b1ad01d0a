#include <gtest/gtest.h>

#include "VoiceClient/EnhanceGate.h"

namespace EnhanceGate = VoiceClient::EnhanceGate;

namespace {

std::string words(int count, std::string_view word = "alpha")
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += " ";
        text += word;
    }
    return text;
}

struct Take {
    std::string text;
    bool clean;
    std::optional<std::string> verbatim;
};

TEST(EnhanceGate, DecidesWhichTakesSkipTheModel)
{
    const auto capital = "Alpha " + words(20) + ".";
    const Take takes[] = {
        { "Ok.", true, "Ok." },
        { "ok.", false, "Ok." },
        { "Ok", false, "Ok" },
        { "\u00ABHello there.\u00BB", false, std::nullopt },
        { "\u00BFQu\u00E9 pasa?", true, "\u00BFQu\u00E9 pasa?" },
        { "send it to john", false, "Send it to john." },
        { "thanks", false, "Thanks" },
        { "good job", false, "Good job" },
        { "okay here is the list:", false, "Okay here is the list:" },
        { "call me later,", false, "Call me later." },
        { "yes;;", false, "Yes" },
        { "done. thanks", false, std::nullopt },
        { "Wait... what?", true, std::nullopt },
        { "You knowingly did it.", true, "You knowingly did it." },
        { "Hello,world", false, "Hello,world" },
        { "  Ship it today!  \n", true, "Ship it today!" },
        { "E\u0301 isso.", true, "E\u0301 isso." },
        { ",", false, "" },
        { "...", false, "..." },
        { " \n\t ", false, std::nullopt },
        { "", false, std::nullopt },
        // Too long, too many commas.
        { words(21), false, std::nullopt },
        { words(10) + ", " + words(11), false,
            "Alpha alpha alpha alpha alpha alpha alpha alpha alpha alpha, " + words(11) + "." },
        { capital, true, std::nullopt },
        { "Alpha " + words(60) + ".", false, std::nullopt },
        { "A, b, c, d, e, f, g, h.", false, std::nullopt },
        { "A, b, c, d, e, f, g.", true, "A, b, c, d, e, f, g." },
        // Line breaks of every kind, however short.
        { "Hi\nthere.", false, std::nullopt },
        { "Hi\r\nthere.", false, std::nullopt },
        { "Hi\u2028there.", false, std::nullopt },
        { "Hi\u0085there.", false, std::nullopt },
        // Fillers match anywhere, also under canonical equivalence.
        { "Like I said, we ship Friday.", false, std::nullopt },
        { "I like it.", false, std::nullopt },
        { "Tudo certo, ne\u0301?", false, std::nullopt },
        { "Um.", false, std::nullopt },
        // Hesitation and command phrases.
        { "Send it, you know, today.", false, std::nullopt },
        { "Pois e\u0301 isso.", false, std::nullopt },
        { "Item one comma item two", false, std::nullopt },
        { "First we eat.", false, std::nullopt },
        { "Na verdade \u00E9 isso.", false, std::nullopt },
        { "Scratch that.", false, std::nullopt },
        { "Write a new line here.", false, std::nullopt },
        { "New, line.", false, std::nullopt },
    };
    for (const auto& take : takes) {
        EXPECT_EQ(EnhanceGate::isAlreadyClean(take.text), take.clean) << "clean: " << take.text;
        EXPECT_EQ(EnhanceGate::verbatimText(take.text), take.verbatim) << "verbatim: " << take.text;
    }
}

TEST(EnhanceGate, UsesTheLimitsAndFillersOfTheGivenConfiguration)
{
    EnhanceGate::Config noFillers { {}, 3, 0, 2 };
    EXPECT_TRUE(EnhanceGate::isAlreadyClean("I like it.", noFillers));
    EXPECT_FALSE(EnhanceGate::isAlreadyClean("I like it a lot.", noFillers));
    EXPECT_FALSE(EnhanceGate::isAlreadyClean("Yes, really.", noFillers));
    EXPECT_EQ(EnhanceGate::verbatimText("i like it", noFillers), std::nullopt); // more than 2 unpunctuated words
    EXPECT_EQ(EnhanceGate::verbatimText("like it", noFillers), "Like it");

    // Fillers given in decomposed form still match a precomposed take.
    EnhanceGate::Config decomposed { { "ne\u0301" }, 60, 6, 20 };
    EXPECT_FALSE(EnhanceGate::isAlreadyClean("Tudo bem, n\u00E9?", decomposed));

    const auto& defaults = EnhanceGate::defaultConfig();
    EXPECT_EQ(defaults.fillers.size(), 24u);
    EXPECT_EQ(defaults.maxWords, 60);
    EXPECT_EQ(defaults.maxCommas, 6);
    EXPECT_EQ(defaults.maxUnpunctuatedWords, 20);
    EXPECT_EQ(EnhanceGate::fillerPhrases().size(), 7u);
    EXPECT_EQ(EnhanceGate::commandPhrases().size(), 22u);
}

TEST(EnhanceGate, MatchesPhrasesOnlyAsWholeRunsOfCanonicallyEqualWords)
{
    const std::string precomposed = "par\u00E1grafo";
    const std::string decomposed = "para\u0301grafo";
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> phrase;
        bool matches;
    };
    const std::vector<Case> cases {
        { { "we", "said", "you", "know" }, { "you", "know" }, true },
        { { "we", "said", "you", "know" }, { "know", "you" }, false },
        { { "we", "said", "you", "know" }, {}, false },
        { { "you" }, { "you", "know" }, false },
        { { "you", "", "know" }, { "you", "know" }, false },
        { { "first" }, { "first" }, true },
        { { "firstly" }, { "first" }, false },
        // A transcript may spell an accented letter either way; the tables hold the precomposed one.
        { { "novo", decomposed }, { "novo", precomposed }, true },
        { { "novo", precomposed }, { "novo", decomposed }, true },
        { { "novo", "paragrafo" }, { "novo", precomposed }, false },
    };
    for (const auto& [words, phrase, matches] : cases) {
        SCOPED_TRACE(::testing::PrintToString(words) + " / " + ::testing::PrintToString(phrase));
        EXPECT_EQ(EnhanceGate::containsRun(words, phrase), matches);
    }
}

TEST(EnhanceGate, FinishesAVerbatimTakeFromItsFirstCharacter)
{
    EXPECT_EQ(EnhanceGate::finishVerbatim("\u00DFtra\u00DFe ist gut"), "SStra\u00DFe ist gut.");
    EXPECT_EQ(EnhanceGate::finishVerbatim("\"quoted text here\""), "\"quoted text here\".");
    EXPECT_EQ(EnhanceGate::finishVerbatim("one two three,;,"), "One two three.");
    EXPECT_EQ(EnhanceGate::finishVerbatim("one two three!"), "One two three!");
    EXPECT_EQ(EnhanceGate::finishVerbatim("one two three:"), "One two three:");
    EXPECT_EQ(EnhanceGate::finishVerbatim(""), "");
}

} // namespace
