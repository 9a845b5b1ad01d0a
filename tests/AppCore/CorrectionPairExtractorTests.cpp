#include "AppCore/CorrectionPairExtractor.h"

#include <gtest/gtest.h>

#include "Support/Text.h"

using AppCore::CorrectionPair;
namespace Extractor = AppCore::CorrectionPairExtractor;

namespace {

struct ExtractCase {
    std::string inserted;
    std::string field;
    bool located;
    std::vector<CorrectionPair> pairs;
};

void expectCases(const std::vector<ExtractCase>& cases)
{
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.inserted + " -> " + c.field);
        Extractor::AnchoredResult result = Extractor::extractAnchored(c.inserted, c.field);
        EXPECT_EQ(result.located, c.located);
        EXPECT_EQ(result.pairs, c.pairs);
        EXPECT_EQ(Extractor::extract(c.inserted, c.field), c.pairs);
    }
}

std::vector<std::string> texts(const std::vector<Extractor::Token>& tokens)
{
    std::vector<std::string> result;
    for (const auto& token : tokens)
        result.push_back(token.text);
    return result;
}

} // namespace

TEST(CorrectionPairExtractor, SplitsTokensKeepingInnerJoiners)
{
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        { "don't it\u2019s rock-n-roll", { "don't", "it\u2019s", "rock-n-roll" } },
        { "a--b", { "a", "b" } },
        { "'quoted'", { "quoted" } },
        { "x-", { "x" } },
        { "-lead and trail' ", { "lead", "and", "trail" } },
        { "caf\u00E9, cafe\u0301; Stra\u00DFe!", { "caf\u00E9", "cafe\u0301", "Stra\u00DFe" } },
        { "n\u00E3o-sei d'\u00E1gua", { "n\u00E3o-sei", "d'\u00E1gua" } },
        { "3.50 \u00BD \u216B", { "3", "50", "\u00BD", "\u216B" } },
        { "ok\U0001F44D\U0001F3FDgo \U0001F468\u200D\U0001F469\u200D\U0001F467", { "ok", "go" } },
        { "", {} },
        { "?!  ...", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(Extractor::tokenize(c.text)), c.tokens);
    }
    std::vector<Extractor::Token> tokens = Extractor::tokenize("STRA\u00DFE \u00C9cole");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].norm, "stra\u00DFe");
    EXPECT_EQ(tokens[1].norm, "\u00E9cole");
}

TEST(CorrectionPairExtractor, MeasuresSimilarityOnNormalisedCharacters)
{
    EXPECT_EQ(Extractor::normalizedForm("New-York, \u00C9COLE! e\u0301 3\u00BD"), "newyork\u00E9colee\u03013\u00BD");
    EXPECT_EQ(Extractor::normalizedForm("?! \U0001F44D\U0001F3FD"), "");

    EXPECT_EQ(Extractor::editDistance("caf\u00E9", "cafe\u0301"), 0);
    EXPECT_EQ(Extractor::editDistance("cafe", "caf\u00E9"), 1);
    EXPECT_EQ(Extractor::editDistance("\U0001F44D\U0001F3FD", "\U0001F44D"), 1); // one character each
    EXPECT_EQ(Extractor::editDistance("stra\u00DFe", "strasse"), 2);
    EXPECT_EQ(Extractor::editDistance("", "abc"), 3);

    EXPECT_TRUE(Extractor::isSimilar("fridays", "Mondays")); // 3 over 7
    EXPECT_TRUE(Extractor::isSimilar("ab", "ax")); // exactly one half
    EXPECT_FALSE(Extractor::isSimilar("cat", "dog"));
    EXPECT_FALSE(Extractor::isSimilar("?!", "..."));
    EXPECT_TRUE(Extractor::isSimilar("a\u00E7\u00E3o", "acao"));
    EXPECT_TRUE(Extractor::isSimilar("Jose\u0301", "JOS\u00C9"));
}

TEST(CorrectionPairExtractor, AcceptsOnlyRealSimilarCorrections)
{
    EXPECT_EQ(Extractor::makePair("stagging", "staging"), (CorrectionPair { "stagging", "staging" }));
    EXPECT_EQ(Extractor::makePair("sao paulo", "S\u00E3o Paulo"), (CorrectionPair { "sao paulo", "S\u00E3o Paulo" }));
    EXPECT_EQ(Extractor::makePair("jon", "Jon"), std::nullopt);
    EXPECT_EQ(Extractor::makePair("cafe\u0301", "Caf\u00E9"), std::nullopt); // composed against decomposed
    EXPECT_EQ(Extractor::makePair("new york", "New-York"), std::nullopt);
    EXPECT_EQ(Extractor::makePair("cat", "dog"), std::nullopt);
    EXPECT_EQ(Extractor::makePair("thee", "the"), std::nullopt);
    EXPECT_EQ(Extractor::makePair("voce", "voc\u00EA"), std::nullopt); // a Portuguese stop word
    EXPECT_EQ(Extractor::makePair("thee app", "the app"), (CorrectionPair { "thee app", "the app" }));
    EXPECT_EQ(Extractor::makePair("!", "?"), std::nullopt);
}

TEST(CorrectionPairExtractor, FindsTheCorrectionsOfTheInsertedText)
{
    expectCases({
        { "deploy to stagging now", "deploy to staging now", true, { { "stagging", "staging" } } },
        { "we use kubernetis for deploys", "Hello, we use Kubernetes for deploys. Thanks", true,
            { { "kubernetis", "Kubernetes" } } },
        { "ask jon and mery", "ask John and Mary", true, { { "jon", "John" }, { "mery", "Mary" } } },
        { "we run cuber nets here", "we run Kubernetes here", true, { { "cuber nets", "Kubernetes" } } },
        { "we ship on fridays", "we ship on Mondays", true, { { "fridays", "Mondays" } } },
        { "the report is reddy", "the report is ready and sent", true, { { "reddy", "ready" } } },
        { "hello world", "helo world and hello wrld", true, { { "world", "wrld" } } },
        { "vamos para sao paulo amanha", "Vamos para S\u00E3o Paulo amanh\u00E3.", true, { { "sao", "S\u00E3o" } } },
        { "a reuni\u00E3o foi otima", "a reuni\u00E3o foi \u00F3tima \U0001F44D\U0001F3FD", true,
            { { "otima", "\u00F3tima" } } },
        { "meet at the strase cafe", "meet at the Stra\u00DFe cafe\u0301", true,
            { { "strase", "Stra\u00DFe" }, { "cafe", "cafe\u0301" } } },
    });
}

TEST(CorrectionPairExtractor, LocatesWithoutPairsWhenNothingQualifies)
{
    expectCases({
        { "send it to jon", "send it to Jon", true, {} },
        { "call the new york office tomorrow", "call the New-York office tomorrow", true, {} },
        { "open thee door", "open the door", true, {} },
        { "my cat is here", "my dog is here", true, {} },
        { "teh big reprot", "the big report", true, {} },
        { "the the cat", "the cat", true, {} },
        { "um caf\u00E9 por favor", "um cafe\u0301 por favor", true, {} },
    });
}

TEST(CorrectionPairExtractor, DoesNotLocateUnrelatedOrEmptyTexts)
{
    expectCases({
        { "the quick brown fox", "zzz yyy qqq ppp kkk", false, {} },
        { "", "some field text", false, {} },
        { "some inserted text", "", false, {} },
        { "some inserted text", "?! -- \U0001F44D\U0001F3FD ...", false, {} },
    });
}

TEST(CorrectionPairExtractor, LimitsChangedRunsToSixTokens)
{
    std::vector<std::string> original;
    for (int i = 0; i < 24; ++i)
        original.push_back("word" + std::to_string(i));
    auto joinedWithChanges = [&](int changed) {
        std::string text;
        for (int i = 0; i < 24; ++i) {
            std::string word = original[static_cast<std::size_t>(i)];
            if (i >= 5 && i < 5 + changed)
                word[1] = 'a'; // "word7" becomes "ward7"
            text += (i ? " " : "") + word;
        }
        return text;
    };
    std::string inserted = joinedWithChanges(0);

    Extractor::AnchoredResult sevenChanged = Extractor::extractAnchored(inserted, joinedWithChanges(7));
    EXPECT_TRUE(sevenChanged.located);
    EXPECT_TRUE(sevenChanged.pairs.empty());

    Extractor::AnchoredResult sixChanged = Extractor::extractAnchored(inserted, joinedWithChanges(6));
    EXPECT_TRUE(sixChanged.located);
    ASSERT_EQ(sixChanged.pairs.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        std::string wrong = "word" + std::to_string(5 + k);
        std::string right = "ward" + std::to_string(5 + k);
        EXPECT_EQ(sixChanged.pairs[k], (CorrectionPair { wrong, right }));
    }
}

TEST(CorrectionPairExtractor, KeepsTheEditBudget)
{
    // Four tokens allow two edits, three allow one.
    expectCases({
        { "ask jon and mery", "ask John and Mary", true, { { "jon", "John" }, { "mery", "Mary" } } },
        { "ask jon mery", "ask John Mary", true, {} },
    });
}

namespace {

// `count` distinct tokens ("t0 t1 …"), then `last`.
std::string tokensEndingWith(std::size_t count, const std::string& last)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "t" + std::to_string(i) + " ";
    return text + last;
}

} // namespace

// Each bound is checked at its limit, where the correction is learnt, and one past it, where the
// same correction is not even located: the comparison did not run.
TEST(CorrectionPairExtractor, LearnsNothingFromTextsPastTheBoundsOfAShortEdit)
{
    const CorrectionPair corrected { "quorrela", "quorrel" };
    const std::size_t tokens = Extractor::maxInsertedTokens;
    const std::string longWord(Extractor::maxTokenCharacters, 'w');
    // The field tokens that fill the locating table to its bound with the longest inserted text.
    const std::size_t fieldTokens = Extractor::maxAlignmentCells / (tokens + 1) - 1;
    const auto padded = [](std::size_t count, const std::string& text) {
        std::string padding;
        for (std::size_t i = 0; i < count; ++i)
            padding += "pad ";
        return padding + text;
    };
    // A run of two corrected words of 32 letters on each side: 64 characters a side, or 65 when
    // one word has a letter more.
    const auto word = [](char letter, std::size_t length, char last) { return std::string(length - 1, letter) + last; };
    const std::string k = word('k', 32, 'a'), kk = word('k', 33, 'a'), m = word('m', 32, 'a');
    const std::string kFixed = word('k', 32, 'e'), kkFixed = word('k', 33, 'e'), mFixed = word('m', 32, 'o');
    const auto run = [](const std::string& first, const std::string& second) {
        return "please ask " + first + " " + second + " now";
    };

    expectCases({
        { tokensEndingWith(tokens - 1, "quorrela"), tokensEndingWith(tokens - 1, "quorrel"), true, { corrected } },
        { tokensEndingWith(tokens, "quorrela"), tokensEndingWith(tokens, "quorrel"), false, {} },
        { longWord + " then quorrela", longWord + " then quorrel", true, { corrected } },
        { longWord + "w then quorrela", longWord + "w then quorrel", false, {} },
        { tokensEndingWith(tokens - 1, "quorrela"),
            padded(fieldTokens - tokens, tokensEndingWith(tokens - 1, "quorrel")), true, { corrected } },
        { tokensEndingWith(tokens - 1, "quorrela"),
            padded(fieldTokens - tokens + 1, tokensEndingWith(tokens - 1, "quorrel")), false, {} },
        { run(k, m), run(kFixed, mFixed), true, { { k, kFixed }, { m, mFixed } } },
        { run(k, m), run(kkFixed, mFixed), true, {} },
        { run(kk, m), run(kFixed, mFixed), true, {} },
    });
}

TEST(CorrectionPairExtractor, TellsFormsOfVeryDifferentLengthsApartAsTheDistanceWould)
{
    const struct {
        std::string a;
        std::string b;
    } cases[] = {
        { "abc", "abcabc" },
        { "abc", "abcabca" },
        { "ab", "abcde" },
        { "e\u0301t\u00e9", "\u00e9t\u00e9s" },
        { "quorrel", std::string(600, 'q') },
        { "", "a" },
    };
    for (const auto& c : cases) {
        const std::string a = Extractor::normalizedForm(c.a);
        const std::string b = Extractor::normalizedForm(c.b);
        const auto longer
            = static_cast<double>(std::max(Support::Text::graphemeCount(a), Support::Text::graphemeCount(b)));
        const bool measured = longer > 0 && static_cast<double>(Extractor::editDistance(a, b)) / longer <= 0.5;
        EXPECT_EQ(Extractor::isSimilar(c.a, c.b), measured) << c.a << " / " << c.b;
    }
}
