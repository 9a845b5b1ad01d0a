#include "Support/WholeWordLiteral.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using Support::Text::Regex;
using Support::Text::WholeWordLiteral;

namespace {

std::vector<std::string> matchedTexts(const WholeWordLiteral& literal, std::string_view text)
{
    std::vector<std::string> found;
    for (const Regex::Match& match : literal.findAll(text)) {
        EXPECT_EQ(text.substr(match.range.begin, match.range.end - match.range.begin), match.text);
        found.push_back(match.text);
    }
    return found;
}

// The pattern the matcher stands in for, compiled as the dictionary once did.
Regex lookAroundPattern(std::string_view literal)
{
    return Regex("(?<![\\p{L}\\p{N}])" + Regex::escape(literal) + "(?![\\p{L}\\p{N}])", Regex::Case::insensitive);
}

} // namespace

TEST(WholeWordLiteral, FindsTheLiteralInAnyCaseAsAWholeWord)
{
    const struct {
        const char* name;
        std::string literal;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        { "any letter case", "gonna", "Gonna GONNA gOnNa", { "Gonna", "GONNA", "gOnNa" } },
        { "at the start and end of the text", "ok", "ok fine ok", { "ok", "ok" } },
        { "the whole text", "ok", "OK", { "OK" } },
        { "apostrophe, hyphen and underscore end a word", "corvel", "corvel's corvel-ish _corvel",
            { "corvel", "corvel", "corvel" } },
        { "letters and digits of any script go on", "corvel", "corvels 2corvel \u00E9corvel corvel\u0663 corvel\u00DF",
            {} },
        // The dictionary composes its text first, so that "cafe" + U+0301 is one letter there.
        { "a combining mark is no letter", "cafe", "cafe\u0301 cafe", { "cafe", "cafe" } },
        { "a mark that folds to a letter goes on", "ok", "ok\u0345 \u0345ok", {} },
        { "a cased symbol that is no letter ends", "ok", "\u24B6ok\u24D0", { "ok" } },
        { "sharp s meets ss both ways", "strasse", "Stra\u00DFe STRASSE stra\u1E9Ee",
            { "Stra\u00DFe", "STRASSE", "stra\u1E9Ee" } },
        { "a lone sharp s", "\u00DF", "\u00DF SS \u1E9E", { "\u00DF", "SS", "\u1E9E" } },
        { "no match on part of a character's folding", "s", "\u00DF s", { "s" } },
        { "Kelvin sign and long s", "kiss", "\u212Ai\u017Fs", { "\u212Ai\u017Fs" } },
        { "Greek final sigma", "\u03C3\u03BF\u03C6\u03B9\u03B1", "\u03A3\u039F\u03A6\u0399\u0391",
            { "\u03A3\u039F\u03A6\u0399\u0391" } },
        { "ligature folds to its letters", "fix", "\uFB01x FIX", { "\uFB01x", "FIX" } },
        { "phrase with inner punctuation", "p\u00E9-de-moleque", "um P\u00C9-DE-MOLEQUE!", { "P\u00C9-DE-MOLEQUE" } },
        { "a refused match does not hide one inside it", "ab ab", "xab ab ab", { "ab ab" } },
        { "matches do not overlap", "aa aa", "aa aa aa", { "aa aa" } },
        { "emoji around", "ok", "\U0001F44Dok\U0001F602", { "ok" } },
        { "supplementary letters in both cases", "\U00010428", "\U00010400 \U00010428x", { "\U00010400" } },
        { "empty text", "ok", "", {} },
        { "empty literal matches nothing", "", "a b", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WholeWordLiteral literal(c.literal);
        EXPECT_EQ(matchedTexts(literal, c.text), c.expected);
        if (!c.literal.empty())
            EXPECT_EQ(literal.findAll(c.text), lookAroundPattern(c.literal).findAll(c.text));
    }
}

TEST(WholeWordLiteral, ReplacesEachMatchWithWhatTheCallerGives)
{
    const WholeWordLiteral literal("teh");
    int calls = 0;
    const std::string replaced = literal.replaceAll("Teh cat, teh-dog and tehx", [&](const Regex::Match& match) {
        ++calls;
        return "[" + match.text + "]";
    });
    EXPECT_EQ(replaced, "[Teh] cat, [teh]-dog and tehx");
    EXPECT_EQ(calls, 2);
}

// Literals and texts drawn from characters where case folding and word boundaries are subtle:
// letters whose folding is longer, letters that fold onto another's, marks, a mark that folds to
// a letter, cased symbols, digits, supplementary letters and punctuation.
TEST(WholeWordLiteral, FindsWhatTheLookAroundPatternFinds)
{
    const std::vector<std::string> alphabet = { "a", "A", "s", "S", "\u00DF", "\u1E9E", "\u017F", "k", "\u212A", "i",
        "I", "\u0130", "\u0131", "\u0307", "\u0301", "\u00E9", "\u0345", "\u03B9", "\u1F88", "\u1F80", "\uFB01", "f",
        "\u24B6", "\U00010400", "\U00010428", "1", " ", "'", "-", "~" };
    std::mt19937 random(5);
    const auto draw = [&](int longest) {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(1, longest)(random); n > 0; --n)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    // Few literals, since each pattern takes milliseconds to compile; texts hold them often.
    std::vector<std::pair<std::string, Regex>> literals;
    for (int i = 0; i < 40; ++i) {
        std::string literal = draw(3);
        Regex pattern = lookAroundPattern(literal);
        literals.emplace_back(std::move(literal), std::move(pattern));
    }
    int differences = 0;
    for (int round = 0; round < 4000 && differences < 5; ++round) {
        const auto& [literal, pattern] = literals[static_cast<std::size_t>(round) % literals.size()];
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n)
            text += std::uniform_int_distribution<int>(0, 2)(random) == 0 ? literal : draw(1);
        if (WholeWordLiteral(literal).findAll(text) != pattern.findAll(text)) {
            ++differences;
            ADD_FAILURE() << "literal \"" << literal << "\" in \"" << text << "\"";
        }
    }
}
