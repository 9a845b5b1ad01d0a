#include "AppCore/DictionaryRules.h"

#include <gtest/gtest.h>

using AppCore::DictionaryEntry;
namespace DictionaryGlossary = AppCore::DictionaryGlossary;
namespace DictionaryReplacer = AppCore::DictionaryReplacer;

namespace {

using Kind = DictionaryEntry::Kind;
using Source = DictionaryEntry::Source;

DictionaryEntry replacement(std::string id, std::optional<std::string> wrong, std::string right)
{
    return DictionaryEntry(std::move(id), std::move(wrong), std::move(right), Kind::replacement, Source::manual, 0, 0,
        false, false, Support::Date::fromSecondsSince1970(1'700'000'000), std::nullopt);
}

DictionaryEntry term(std::string id, std::string right)
{
    return DictionaryEntry(std::move(id), std::nullopt, std::move(right), Kind::vocab, Source::manual, 0, 0, false,
        false, Support::Date::fromSecondsSince1970(1'700'000'000), std::nullopt);
}

const std::string thumbsUp = "\U0001F44D\U0001F3FD"; // 👍🏽
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"; // 👨‍👩‍👧‍👦

struct ReplaceCase {
    std::string name;
    std::vector<DictionaryEntry> entries;
    std::string text;
    std::string expected;
    std::map<std::string, std::int64_t> counts;
};

void expectCases(const std::vector<ReplaceCase>& cases)
{
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.text);
        DictionaryReplacer::Outcome outcome = DictionaryReplacer::apply(c.entries, c.text);
        EXPECT_EQ(outcome.text, c.expected);
        EXPECT_EQ(outcome.appliedCounts, c.counts);
    }
}

} // namespace

TEST(DictionaryReplacer, LeavesTheTextAloneWithoutAnEligibleEntry)
{
    DictionaryEntry rejected = replacement("r", "gonna", "going to");
    rejected.rejected = true;
    DictionaryEntry vocabWithWrong = term("v", "going to");
    vocabWithWrong.wrong = "gonna";
    const std::vector<DictionaryEntry> ineligible = {
        rejected,
        vocabWithWrong,
        replacement("absent", std::nullopt, "gonna"),
        replacement("empty", "", "gonna"),
        replacement("blank-right", "gonna", ""),
        replacement("same", "gonna", "gonna"),
        replacement("same-canonically", "caf\u00E9", "cafe\u0301"),
    };
    // Decomposed text comes back byte for byte, not normalised, when nothing applies.
    const std::string decomposed = "I'm gonna drink a cafe\u0301";
    expectCases({
        { "empty text", { replacement("g", "gonna", "going to") }, "", "", {} },
        { "no entries", {}, decomposed, decomposed, {} },
        { "only ineligible entries", ineligible, decomposed, decomposed, {} },
        { "no match", { replacement("g", "wanna", "want to") }, decomposed, decomposed, {} },
    });
}

TEST(DictionaryReplacer, ReplacesWholeWordsInAnyCaseAndRaisesTheFirstCharacter)
{
    const auto gonna = replacement("g", "gonna", "going to");
    const auto iphone = replacement("i", "iphone", "iPhone");
    const auto cuber = replacement("k", "cuber nets", "Kubernetes");
    expectCases({
        { "plain", { gonna }, "I'm gonna go", "I'm going to go", { { "g", 1 } } },
        { "capitalised match", { gonna }, "Gonna go", "Going to go", { { "g", 1 } } },
        { "capitals raise only the first character", { gonna }, "GONNA", "Going to", { { "g", 1 } } },
        { "lower-case right", { iphone }, "my iphone", "my iPhone", { { "i", 1 } } },
        { "capital match, lower-case right", { iphone }, "Iphone is new", "IPhone is new", { { "i", 1 } } },
        { "already right still counts", { iphone }, "my iPhone", "my iPhone", { { "i", 1 } } },
        { "inner space matched literally", { cuber }, "cuber nets and Cuber Nets", "Kubernetes and Kubernetes",
            { { "k", 2 } } },
        { "capital right is kept whatever the match", { replacement("j", "jose", "Jos\u00E9") }, "jose e JOSE",
            "Jos\u00E9 e Jos\u00E9", { { "j", 2 } } },
        { "letter-case-only correction", { replacement("n", "nasa", "NASA") }, "nasa rocks", "NASA rocks",
            { { "n", 1 } } },
        { "Portuguese", { replacement("v", "vc", "voc\u00EA") }, "Vc vem? vc sabe", "Voc\u00EA vem? voc\u00EA sabe",
            { { "v", 2 } } },
        { "accented right raised", { replacement("a", "acao", "a\u00E7\u00E3o") }, "Acao e acao",
            "A\u00E7\u00E3o e a\u00E7\u00E3o", { { "a", 2 } } },
        { "full upper-casing may lengthen", { replacement("f", "fix", "\uFB01x") }, "Fix it", "FIx it",
            { { "f", 1 } } },
        { "sharp s folds to ss", { replacement("s", "fussball", "Fu\u00DFball") }, "FUSSBALL und fu\u00DFball",
            "Fu\u00DFball und Fu\u00DFball", { { "s", 2 } } },
    });
}

TEST(DictionaryReplacer, RespectsWordBoundariesOfEveryScript)
{
    const auto gonna = replacement("g", "gonna", "going to");
    expectCases({
        { "letter after", { gonna }, "gonnas", "gonnas", {} },
        { "digit before", { gonna }, "2gonna", "2gonna", {} },
        { "accented letter before (composed)", { gonna }, "\u00E9gonna", "\u00E9gonna", {} },
        { "accented letter before (decomposed)", { gonna }, "e\u0301gonna", "e\u0301gonna", {} },
        { "sharp s after", { gonna }, "gonna\u00DF", "gonna\u00DF", {} },
        { "Arabic-Indic digit after", { gonna }, "gonna\u0663", "gonna\u0663", {} },
        { "punctuation, apostrophe, underscore, hyphen", { gonna }, "gonna, (gonna) gonna's _gonna gonna-ish",
            "going to, (going to) going to's _going to going to-ish", { { "g", 5 } } },
        { "emoji around", { gonna }, thumbsUp + "gonna" + family, thumbsUp + "going to" + family, { { "g", 1 } } },
    });
}

TEST(DictionaryReplacer, MatchesUserTermsLiterallyAndAcrossNormalisationForms)
{
    expectCases({
        { "dot is no wildcard", { replacement("d", "a.b", "A-B") }, "axb a.b", "axb A-B", { { "d", 1 } } },
        { "plus is no quantifier", { replacement("p", "x+y", "x plus y") }, "xxy x+y", "xxy x plus y", { { "p", 1 } } },
        { "brackets and bars", { replacement("b", "[a|b]", "either") }, "a [a|b] b", "a either b", { { "b", 1 } } },
        { "backslash and quote markers", { replacement("q", "\\Q(\\E", "q") }, "x \\Q(\\E y", "x q y", { { "q", 1 } } },
        { "inline option is literal", { replacement("o", "(?i)ok", "yes") }, "ok (?i)ok", "ok yes", { { "o", 1 } } },
        { "composed wrong, decomposed text", { replacement("c", "p\u00E9-de-moleque", "p\u00E9 de moleque") },
            "um pe\u0301-de-moleque", "um p\u00E9 de moleque", { { "c", 1 } } },
        { "decomposed wrong, composed text", { replacement("c", "cafe\u0301", "coffee") }, "Um caf\u00E9!",
            "Um coffee!", { { "c", 1 } } },
        { "emoji inside the wrong form", { replacement("e", "lol \U0001F602", "haha") }, "lol \U0001F602!", "haha!",
            { { "e", 1 } } },
    });
}

TEST(DictionaryReplacer, AppliesLongerFormsFirstOverTheRunningText)
{
    const auto openAi = replacement("1", "open ai", "OpenAI");
    const auto ai = replacement("2", "ai", "AI");
    // "👨‍👩‍👧‍👦 oi" has more bytes but fewer characters than "oi gente", so it goes second.
    const auto familyHi = replacement("f", family + " oi", "hi family");
    const auto hiAll = replacement("h", "oi gente", "Ol\u00E1 pessoal");
    expectCases({
        { "longer first, shorter refused inside it", { ai, openAi }, "open ai and ai", "OpenAI and AI",
            { { "1", 1 }, { "2", 1 } } },
        { "length in user-perceived characters", { familyHi, hiAll }, family + " oi gente",
            family + " Ol\u00E1 pessoal", { { "h", 1 } } },
        { "same wrong: smaller id wins", { replacement("b", "teh", "tech"), replacement("a", "teh", "the") }, "teh teh",
            "the the", { { "a", 2 } } },
        { "a shorter form matches inside an inserted right form",
            { replacement("x", "gonna", "gonna be ok"), replacement("y", "ok", "okay") }, "gonna", "gonna be okay",
            { { "x", 1 }, { "y", 1 } } },
        { "equal length: smaller wrong first", { replacement("lo", "abc", "x abd"), replacement("up", "ABD", "y") },
            "abc", "x abd", { { "lo", 1 } } },
    });
}

TEST(DictionaryReplacer, KeepsWordRulesForOverlappingAndNonAsciiEntries)
{
    expectCases({
        { "entry that is a prefix of another",
            { replacement("s", "corvel", "Corvelle"), replacement("l", "corvel app", "Corvelle") },
            "corvel app and corvel", "Corvelle and Corvelle", { { "l", 1 }, { "s", 1 } } },
        { "prefix entry stays out of a longer word", { replacement("s", "corvel", "Corvelle") }, "corvelapp corvel",
            "corvelapp Corvelle", { { "s", 1 } } },
        { "overlapping phrases: the longer one first",
            { replacement("a", "new york", "NY"), replacement("b", "york city", "YC") }, "new york city", "new YC",
            { { "b", 1 } } },
        { "at the start and end of the text", { replacement("g", "gonna", "going to") }, "gonna say gonna",
            "going to say going to", { { "g", 2 } } },
        { "apostrophe inside the wrong form",
            { replacement("d", "dont", "don't"), replacement("a", "don't", "do not") }, "Don't dont", "Do not don't",
            { { "a", 1 }, { "d", 1 } } },
        { "hyphen ends a word, inside a form it is literal",
            { replacement("e", "e mail", "e-mail"), replacement("m", "mail", "post") }, "e mail, e-mail",
            "e-post, e-post", { { "e", 1 }, { "m", 2 } } },
        { "non-ASCII letters in both cases", { replacement("s", "são paulo", "São Paulo") }, "SÃO PAULO e são paulo",
            "São Paulo e São Paulo", { { "s", 2 } } },
        { "decomposed accent after the form makes one letter with it", { replacement("c", "cafe", "coffee") },
            "cafe\u0301 cafe", "caf\u00E9 coffee", { { "c", 1 } } },
        { "non-ASCII letter next to the form", { replacement("c", "caf", "cafe") }, "café cafñ caf", "café cafñ cafe",
            { { "c", 1 } } },
        { "Cyrillic word", { replacement("p", "привет", "hello") }, "Привет, приветы", "Hello, приветы",
            { { "p", 1 } } },
        { "a mark that folds to a letter joins the word", { replacement("o", "ok", "okay") }, "okͅ ok", "okͅ okay",
            { { "o", 1 } } },
    });
}

TEST(DictionaryReplacer, FollowsEveryChangeToTheDictionary)
{
    std::vector<DictionaryEntry> entries = { replacement("a", "teh", "the"), replacement("b", "wat", "what") };
    const std::string text = "teh wat";
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "the what");
    entries[0].right = "tea";
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "tea what");
    entries[1].wrong = "teh";
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "tea wat");
    entries[0].rejected = true;
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "what wat");
    entries[1].kind = Kind::vocab;
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, text);
    entries[0].rejected = false;
    entries[0].id = "c";
    EXPECT_EQ(
        DictionaryReplacer::apply(entries, text).appliedCounts, (std::map<std::string, std::int64_t> { { "c", 1 } }));
    entries.push_back(replacement("d", "wat", "WAT"));
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "tea WAT");
    entries.erase(entries.begin());
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "teh WAT");
    // Two dictionaries taking turns each keep their own result.
    const std::vector<DictionaryEntry> other = { replacement("x", "teh", "THE") };
    EXPECT_EQ(DictionaryReplacer::apply(other, text).text, "THE wat");
    EXPECT_EQ(DictionaryReplacer::apply(entries, text).text, "teh WAT");
}

TEST(DictionaryGlossary, HoldsTheSharedStopWords)
{
    EXPECT_EQ(DictionaryGlossary::stopWords().size(), 232u);
    for (const std::string word : { "the", "words", "n\u00E3o", "voce", "voc\u00EA", "amanh\u00E3", "\u00E9", "so" })
        EXPECT_TRUE(DictionaryGlossary::isStopWord(word)) << word;
    EXPECT_TRUE(DictionaryGlossary::isStopWord("voce\u0302")); // decomposed "você"
    for (const std::string word : { "The", "the app", "kubernetes", "", "n\u00E3o sei" })
        EXPECT_FALSE(DictionaryGlossary::isStopWord(word)) << word;
}

TEST(DictionaryGlossary, PicksTrimmedDistinctTermsThatAreNoStopWords)
{
    DictionaryEntry starred = term("1", "Kubernetes");
    starred.starred = true;
    DictionaryEntry rejectedStarred = term("2", "Zebra");
    rejectedStarred.starred = true;
    rejectedStarred.rejected = true;
    DictionaryEntry composedStarred = term("3", "Caf\u00E9");
    composedStarred.starred = true;
    struct Case {
        std::string name;
        std::vector<DictionaryEntry> entries;
        std::vector<std::string> terms;
    };
    const std::vector<Case> cases = {
        { "case variants collapse to the highest-ranked", { term("0", "kubernetes"), starred }, { "Kubernetes" } },
        { "trimmed of Unicode whitespace", { term("0", " \u00A0Zed\n\t") }, { "Zed" } },
        { "stop words and blanks", { term("0", "The"), term("1", " \u2028 "), term("2", "VOCE\u0302") }, {} },
        { "a phrase holding a stop word stays", { term("0", "the app") }, { "the app" } },
        { "rejected even when starred", { rejectedStarred }, {} },
        { "both kinds take part", { replacement("0", "gonna", "going to"), term("1", "S\u00E3o Paulo") },
            { "going to", "S\u00E3o Paulo" } },
        { "canonically equal case variants collapse", { term("0", "CAFE\u0301"), composedStarred }, { "Caf\u00E9" } },
        { "sharp s is not folded", { term("0", "Stra\u00DFe"), term("1", "STRASSE") }, { "Stra\u00DFe", "STRASSE" } },
        { "emoji terms", { term("0", " " + thumbsUp + " ") }, { thumbsUp } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DictionaryGlossary::vocabulary(c.entries, 40), c.terms);
    }
}

TEST(DictionaryGlossary, RanksByStarUseSightingsAgeAndText)
{
    auto at = [](double seconds) { return Support::Date::fromSecondsSince1970(seconds); };
    DictionaryEntry starredNeverUsed = term("a", "starred");
    starredNeverUsed.starred = true;
    DictionaryEntry usedLately = term("b", "used lately");
    usedLately.lastUsedAt = at(2'000);
    DictionaryEntry usedEarlier = term("c", "used earlier");
    usedEarlier.lastUsedAt = at(1'000);
    usedEarlier.timesSeen = 99;
    DictionaryEntry seenOften = term("d", "seen often");
    seenOften.timesSeen = 5;
    seenOften.timesApplied = 0;
    DictionaryEntry newer = term("e", "newer");
    newer.createdAt = at(1'800'000'000);
    DictionaryEntry upper = term("f", "Beta");
    DictionaryEntry lower = term("g", "alpha");
    lower.timesApplied = 1'000; // plays no part

    std::vector<std::string> terms = DictionaryGlossary::vocabulary(
        { lower, upper, newer, seenOften, usedEarlier, usedLately, starredNeverUsed }, 40);
    EXPECT_EQ(terms,
        (std::vector<std::string> {
            "alpha", "Beta", "newer", "seen often", "used earlier", "used lately", "starred" }));
}

TEST(DictionaryGlossary, KeepsTheHighestRankedTermsUpToTheLimit)
{
    std::vector<DictionaryEntry> entries;
    for (int i = 0; i < 45; ++i) {
        DictionaryEntry entry = term("id" + std::to_string(i), "t\u00E9rmino " + std::to_string(i));
        entry.timesSeen = i;
        entries.push_back(entry);
    }
    std::vector<std::string> terms = DictionaryGlossary::vocabulary(entries, 40);
    ASSERT_EQ(terms.size(), 40u);
    EXPECT_EQ(terms.back(), "t\u00E9rmino 44");
    EXPECT_EQ(terms.front(), "t\u00E9rmino 5");
    EXPECT_EQ(DictionaryGlossary::vocabulary(entries, 3),
        (std::vector<std::string> { "t\u00E9rmino 42", "t\u00E9rmino 43", "t\u00E9rmino 44" }));
    EXPECT_TRUE(DictionaryGlossary::vocabulary(entries, 0).empty());
}
