#include "Support/Text.h"

#include <gtest/gtest.h>

namespace Text = Support::Text;
using Support::Text::Regex;
using Support::Text::WhitespaceSet;

namespace {

const std::string composedE = "\u00E9"; // é
const std::string decomposedE = "e\u0301"; // e + combining acute
const std::string thumbsUpMedium = "\U0001F44D\U0001F3FD"; // 👍🏽
const std::string familyZwj = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"; // 👨‍👩‍👧‍👦
const std::string womanTechnologistDark = "\U0001F469\U0001F3FF\u200D\U0001F4BB"; // 👩🏿‍💻
const std::string flagBrazil = "\U0001F1E7\U0001F1F7"; // 🇧🇷

} // namespace

TEST(Text, NormalisesAndComparesByCanonicalEquivalence)
{
    EXPECT_EQ(Text::nfc(decomposedE), composedE);
    EXPECT_EQ(Text::nfc("Jos" + decomposedE), "Jos" + composedE);
    EXPECT_TRUE(Text::canonicallyEqual("caf" + composedE, "caf" + decomposedE));
    EXPECT_FALSE(Text::canonicallyEqual("cafe", "caf" + composedE));
    EXPECT_FALSE(Text::canonicallyEqual("ß", "ss"));
    EXPECT_EQ(Text::nfc("a\xFF"
                        "b"),
        "a\uFFFDb");
}

TEST(Text, OrdersByCodePointsOfTheComposedForms)
{
    EXPECT_EQ(Text::compareCanonically("B", "a"), std::strong_ordering::less);
    EXPECT_EQ(Text::compareCanonically(decomposedE, composedE), std::strong_ordering::equal);
    // Composed, "é" (U+00E9) sorts after "f" even though the decomposed bytes start with "e".
    EXPECT_EQ(Text::compareCanonically(decomposedE, "f"), std::strong_ordering::greater);
    EXPECT_EQ(Text::compareCanonically("z", "\u00E1"), std::strong_ordering::less);
    EXPECT_EQ(Text::compareCanonically("ab", "abc"), std::strong_ordering::less);
}

TEST(Text, CountsSlicesAndSplitsUserPerceivedCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::string> clusters;
    };
    const std::vector<Case> cases = {
        { "", {} },
        { "abc", { "a", "b", "c" } },
        { "caf" + composedE, { "c", "a", "f", composedE } },
        { "caf" + decomposedE, { "c", "a", "f", decomposedE } },
        { "Stra\u00DFe", { "S", "t", "r", "a", "\u00DF", "e" } },
        { decomposedE + thumbsUpMedium, { decomposedE, thumbsUpMedium } },
        { familyZwj + "!", { familyZwj, "!" } },
        { "ok " + womanTechnologistDark + flagBrazil, { "o", "k", " ", womanTechnologistDark, flagBrazil } },
        { "a\r\nb", { "a", "\r\n", "b" } },
        { "a\u00E7\u00E3o", { "a", "\u00E7", "\u00E3", "o" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::graphemes(c.text), c.clusters);
        EXPECT_EQ(Text::graphemeCount(c.text), c.clusters.size());
        std::vector<std::size_t> boundaries = Text::graphemeBoundaries(c.text);
        EXPECT_EQ(boundaries.front(), 0u);
        EXPECT_EQ(boundaries.back(), c.text.size());
        // Each prefix ends where its last cluster does; asking for more than there are gives it all.
        std::size_t prefix = 0;
        for (std::size_t count = 0; count <= c.clusters.size() + 1; ++count) {
            if (count > 0 && count <= c.clusters.size())
                prefix += c.clusters[count - 1].size();
            EXPECT_EQ(Text::graphemePrefixLength(c.text, count), prefix) << count << " clusters";
        }
    }

    const std::string mixed = "a" + decomposedE + familyZwj + "\u00DF" + thumbsUpMedium;
    EXPECT_EQ(Text::graphemeSlice(mixed, 1, 2), decomposedE + familyZwj);
    EXPECT_EQ(Text::graphemeSlice(mixed, 3), "\u00DF" + thumbsUpMedium);
    EXPECT_EQ(Text::graphemeSlice(mixed, 4, 99), thumbsUpMedium);
    EXPECT_EQ(Text::graphemeSlice(mixed, 5, 1), "");
    EXPECT_EQ(Text::graphemeSlice(mixed, 0, 0), "");
}

TEST(Text, SurvivesIllFormedUtf8)
{
    const std::string broken = "a\xC3"
                               "b\xF0\x9F";
    std::vector<std::size_t> boundaries = Text::graphemeBoundaries(broken);
    EXPECT_EQ(boundaries.back(), broken.size());
    EXPECT_EQ(Text::graphemePrefixLength(broken, 2), boundaries[2]);
    EXPECT_EQ(Text::graphemePrefixLength(broken, boundaries.size()), broken.size());
    EXPECT_EQ(Text::codePoints(broken), (std::u32string { U'a', 0xFFFD, U'b', 0xFFFD }));
}

TEST(Text, KeysAWordByItsLettersAndNumbersInLowerCase)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "Hello,", "hello" }, { "\u00BFQu\u00E9?", "qu\u00E9" },
        { "\"Jos" + decomposedE + "\"", "jos" + composedE }, // NFC, so spellings meet
        { "(42)", "42" }, { "don't", "don't" }, // only the ends are cut
        { "...", "" }, { thumbsUpMedium, "" },
        { "a<\u0338", "a" }, // "<" and its overlay compose into "\u226E", which is not a letter
        { "\u0338a", "\u0338a" }, // a mark with nothing to compose with stays
    };
    for (const auto& [word, key] : cases) {
        EXPECT_EQ(Text::wordKey(word), key) << word;
        EXPECT_EQ(Text::wordKey(key), key) << "a key is its own key: " << word;
    }
}

TEST(Text, MapsCaseFullyInTheRootLocale)
{
    struct Case {
        std::string text, upper, lower;
    };
    const std::vector<Case> cases = {
        { "Stra\u00DFe", "STRASSE", "stra\u00DFe" },
        { "Jos" + composedE, "JOS\u00C9", "jos" + composedE },
        { "Jos" + decomposedE, "JOSE\u0301", "jos" + decomposedE },
        { "S\u00C3O PAULO", "S\u00C3O PAULO", "s\u00E3o paulo" },
        { "a\u00E7\u00E3o", "A\u00C7\u00C3O", "a\u00E7\u00E3o" },
        { "istanbul \u0130", "ISTANBUL \u0130", "istanbul i\u0307" }, // root, not Turkish, rules
        { "\uFB01le", "FILE", "\uFB01le" }, // the ligature ﬁ expands
        { thumbsUpMedium + " ok", thumbsUpMedium + " OK", thumbsUpMedium + " ok" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::uppercased(c.text), c.upper);
        EXPECT_EQ(Text::lowercased(c.text), c.lower);
    }
    EXPECT_EQ(Text::caseFolded("Stra\u00DFe"), Text::caseFolded("STRASSE"));
    EXPECT_EQ(Text::caseFolded("\u00C9"), "\u00E9");
}

TEST(Text, LowerCasesPlainASCIIAsTheFullMappingDoes)
{
    // Each ASCII character alone, and beside a character outside ASCII that the mapping keeps
    // ("é"), lower-cases the same way.
    std::string all;
    for (int c = 0; c < 0x80; ++c) {
        const std::string alone(1, static_cast<char>(c));
        all += alone;
        const auto lower = Text::lowercased(alone);
        EXPECT_EQ(Text::lowercased(alone + "\u00E9"), lower + "\u00E9") << "character " << c;
        EXPECT_EQ(lower.size(), 1u) << "character " << c;
    }
    EXPECT_EQ(Text::lowercased(all + "\u00C9"), Text::lowercased(all) + "\u00E9");
    EXPECT_EQ(Text::lowercased("MiXeD@Example.COM"), "mixed@example.com");
}

TEST(Text, CountsFoldsAndNormalisesPlainASCIIAsTheFullRulesDo)
{
    // Beside "é", which each rule keeps as it is and counts as one character, a text goes the
    // whole Unicode way; alone, plain ASCII takes a short cut that must agree with it.
    std::vector<std::string> texts = { "", "\r\n", "\r\r\n\n", "a\r\nb\n\rc", "MiXeD@Example.COM", "\t\x1b[0m" };
    std::string all;
    for (int c = 0; c < 0x80; ++c) {
        texts.emplace_back(1, static_cast<char>(c));
        all += static_cast<char>(c);
    }
    texts.push_back(all);
    for (const std::string& text : texts) {
        const std::string beside = text + "\u00E9";
        EXPECT_EQ(Text::graphemeCount(text) + 1, Text::graphemeCount(beside)) << text;
        EXPECT_EQ(Text::graphemeCount(text), Text::graphemes(text).size()) << text;
        EXPECT_EQ(Text::nfc(text) + "\u00E9", Text::nfc(beside)) << text;
        EXPECT_EQ(Text::caseFolded(text) + "\u00E9", Text::caseFolded(beside)) << text;
    }
    EXPECT_EQ(Text::graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(Text::caseFolded("MiXeD"), "mixed");
}

TEST(Text, ConvertsBetweenUtf8AndCodePoints)
{
    const std::string text = "\u00E9" + decomposedE + "\u00DF" + thumbsUpMedium;
    std::u32string points = Text::codePoints(text);
    EXPECT_EQ(points, (std::u32string { 0xE9, U'e', 0x301, 0xDF, 0x1F44D, 0x1F3FD }));
    EXPECT_EQ(Text::utf8(points), text);
    EXPECT_EQ(Text::utf8(U'\u00E3'), "\u00E3");
    EXPECT_EQ(Text::utf8(char32_t { 0xD800 }), "\uFFFD");
    EXPECT_EQ(Text::firstCodePoint(decomposedE), U'e');
    EXPECT_EQ(Text::firstCodePoint(thumbsUpMedium), char32_t { 0x1F44D });
    EXPECT_EQ(Text::firstCodePoint(""), std::nullopt);
}

TEST(Text, ClassifiesCodePoints)
{
    EXPECT_TRUE(Text::isLetter(U'\u00E9'));
    EXPECT_TRUE(Text::isLetter(U'\u00DF'));
    EXPECT_TRUE(Text::isLetter(U'\u4E2D'));
    EXPECT_FALSE(Text::isLetter(U'\u0301'));
    EXPECT_FALSE(Text::isLetter(U'_'));
    EXPECT_TRUE(Text::isMark(U'\u0301'));
    EXPECT_TRUE(Text::isNumber(U'7'));
    EXPECT_TRUE(Text::isNumber(U'\u00BD')); // ½
    EXPECT_TRUE(Text::isNumber(U'\u0663')); // Arabic-Indic three
    EXPECT_FALSE(Text::isNumber(U'x'));
    EXPECT_TRUE(Text::isPunctuation(U'\u00BF')); // ¿
    EXPECT_TRUE(Text::isPunctuation(U'-'));
    EXPECT_TRUE(Text::isPunctuation(U'\u2019'));
    EXPECT_FALSE(Text::isPunctuation(U'+')); // a math symbol
    EXPECT_FALSE(Text::isPunctuation(char32_t { 0x1F44D }));
    EXPECT_TRUE(Text::isAlphabetic(U'\u00E3'));
    EXPECT_FALSE(Text::isAlphabetic(U'3'));
    EXPECT_TRUE(Text::hasNumericType(U'3'));
    EXPECT_TRUE(Text::hasNumericType(U'\u216B')); // Ⅻ
    EXPECT_FALSE(Text::hasNumericType(U'a'));
    EXPECT_TRUE(Text::isUppercase(U'\u00C9'));
    EXPECT_FALSE(Text::isUppercase(U'\u00DF'));
    EXPECT_FALSE(Text::isUppercase(U'1'));
}

TEST(Text, KnowsBothWhitespaceSets)
{
    for (char32_t c : { U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u2003', U'\u2028', U'\u2029',
             U'\u3000', U'\u202F' }) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(Text::isWhitespace(c, WhitespaceSet::whiteSpace));
        EXPECT_TRUE(Text::isWhitespace(c, WhitespaceSet::whitespaceAndNewlines));
    }
    for (char32_t c : { U'a', U'\u200B', U'\u200D', U'\u00AD', U'_', char32_t { 0x1F44D } }) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(Text::isWhitespace(c, WhitespaceSet::whiteSpace));
        EXPECT_FALSE(Text::isWhitespace(c, WhitespaceSet::whitespaceAndNewlines));
    }
}

TEST(Text, KnowsTheSevenLineBreaks)
{
    for (char32_t c : { U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029' }) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(Text::isLineBreak(c));
    }
    // Whitespace that does not end a line, and the controls beside the breaks.
    for (char32_t c :
        { U' ', U'\t', U'\u00A0', U'\u3000', U'\u001C', U'\u000E', U'\u0084', U'\u0086', U'\u2027', U'\u202A', U'a' }) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(Text::isLineBreak(c));
    }
}

TEST(Text, TrimsAndSplitsOnWhitespace)
{
    EXPECT_EQ(Text::trimmed(" \t\u00A0Jos" + decomposedE + " \u2028\n"), "Jos" + decomposedE);
    EXPECT_EQ(Text::trimmed("\u3000" + thumbsUpMedium + "\u3000"), thumbsUpMedium);
    EXPECT_EQ(Text::trimmed(" \n\t "), "");
    EXPECT_EQ(Text::trimmed(""), "");
    EXPECT_EQ(Text::trimmed("a b"), "a b");

    EXPECT_EQ(Text::splitOnWhitespace("  ol\u00E1\t\tmundo\n" + familyZwj + "  \u00A0"),
        (std::vector<std::string> { "ol\u00E1", "mundo", familyZwj }));
    EXPECT_EQ(Text::splitOnWhitespace("caf" + decomposedE + "\r\nStra\u00DFe"),
        (std::vector<std::string> { "caf" + decomposedE, "Stra\u00DFe" }));
    EXPECT_TRUE(Text::splitOnWhitespace(" \u2029 ").empty());
    EXPECT_TRUE(Text::splitOnWhitespace("").empty());
}

TEST(Text, CountsThePiecesOfASplitWithoutMakingThem)
{
    struct Case {
        std::string text;
        std::size_t whiteSpacePieces;
    };
    const Case cases[] = {
        { "", 0 },
        { " \t\r\n ", 0 },
        { "one", 1 },
        { "  two  words ", 2 },
        { "a\r\nb\rc\nd", 4 },
        { "tab\tand\vform\ffeed", 4 },
        // Controls that are not White_Space stay inside their word.
        { "\x1C\x1Fword", 1 },
        { "n\u00E3o sei, talvez", 3 },
        { "\u00A0no\u2028break\u3000here\u0085", 3 },
        // A mark after a space joins the space's cluster, which separates; after a letter it is the
        // letter's.
        { " \u0301after caf" + decomposedE, 2 },
        { familyZwj + " " + thumbsUpMedium + "\u2029" + thumbsUpMedium, 3 },
        { "ascii then \u00E9", 3 },
        // Clusters of more than one code point: a mark alone after a space, a sign prepended to a
        // space, Hangul syllables, flags, and bytes that are not UTF-8.
        { " \u0301 x", 1 },
        { "\u0600 x", 1 },
        { "\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8", 2 },
        { flagBrazil + " " + flagBrazil + flagBrazil, 2 },
        { "a\xFF b\xC3", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::splitOnWhitespaceCount(c.text), c.whiteSpacePieces);
        for (const auto set :
            { WhitespaceSet::whiteSpace, WhitespaceSet::whitespaceAndNewlines, WhitespaceSet::spacesAndTabs }) {
            SCOPED_TRACE(static_cast<int>(set));
            EXPECT_EQ(Text::splitOnWhitespaceCount(c.text, set), Text::splitOnWhitespace(c.text, set).size());
        }
    }
}

TEST(Regex, FindsAllMatchesWithTheirUtf8Ranges)
{
    Regex letters("\\p{L}+");
    const std::string text = "Jos" + decomposedE + " 42 a\u00E7\u00E3o " + thumbsUpMedium + " Stra\u00DFe";
    std::vector<Regex::Match> matches = letters.findAll(text);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].text, "Jos" + std::string("e")); // the combining mark is not a letter
    EXPECT_EQ(matches[1].text, "a\u00E7\u00E3o");
    EXPECT_EQ(matches[2].text, "Stra\u00DFe");
    for (const Regex::Match& match : matches)
        EXPECT_EQ(text.substr(match.range.begin, match.range.end - match.range.begin), match.text);
    EXPECT_EQ(matches[2].range.end, text.size());

    Regex emoji("\\x{1F3FD}");
    auto skinTone = emoji.firstMatch(text);
    ASSERT_TRUE(skinTone.has_value());
    EXPECT_EQ(skinTone->range.begin, text.find("\U0001F3FD"));
    EXPECT_EQ(skinTone->range.end - skinTone->range.begin, 4u);
}

TEST(Regex, ReportsCaptureGroupsAndTheirAbsence)
{
    Regex pattern("(\\p{L}+)(?:-(\\d+))?");
    std::vector<Regex::Match> matches = pattern.findAll("s\u00E3o-12 p\u00E9");
    ASSERT_EQ(matches.size(), 2u);
    ASSERT_EQ(matches[0].groups.size(), 2u);
    EXPECT_EQ(matches[0].groups[0], (Regex::Range { 0, 4 }));
    EXPECT_EQ(matches[0].groups[1], (Regex::Range { 5, 7 }));
    EXPECT_EQ(matches[1].groups[1], std::nullopt);
}

TEST(Regex, MatchesCaseInsensitivelyAcrossScripts)
{
    Regex sensitive("jos\u00E9");
    Regex insensitive("jos\u00E9", Regex::Case::insensitive);
    EXPECT_FALSE(sensitive.contains("JOS\u00C9"));
    EXPECT_TRUE(insensitive.contains("JOS\u00C9"));
    EXPECT_TRUE(Regex("s\u00E3o paulo", Regex::Case::insensitive).contains("S\u00C3O PAULO"));
    EXPECT_TRUE(Regex("stra\u00DFe", Regex::Case::insensitive).contains("STRASSE"));
}

TEST(Regex, HonoursLookBehindAndLookAhead)
{
    Regex word("(?<![\\p{L}\\p{N}])gonna(?![\\p{L}\\p{N}])", Regex::Case::insensitive);
    struct Case {
        std::string text;
        std::size_t matches;
    };
    const std::vector<Case> cases = { { "gonna", 1 }, { "I'm Gonna go", 1 }, { "gonnas", 0 }, { "2gonna", 0 },
        { "\u00E9gonna", 0 }, { "(gonna)", 1 }, { "_gonna", 1 }, { "gonna-ish", 1 }, { "gonna\u00DF", 0 },
        { thumbsUpMedium + "gonna", 1 }, { "GONNA gonna", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(word.findAll(c.text).size(), c.matches);
    }
}

TEST(Regex, EscapedLiteralsMatchOnlyThemselves)
{
    const std::vector<std::string> literals = { "a.b", "x+y", "(a|b)*", "[\\p{L}]", "\\Q.\\E", "$1 ^x", "a{2}",
        "caf\u00E9?", "e\u0301.", "#x y", "\\", "(?i)a" };
    for (const std::string& literal : literals) {
        SCOPED_TRACE(literal);
        Regex exact(Regex::escape(literal));
        std::vector<Regex::Match> matches = exact.findAll("<" + literal + ">" + literal);
        ASSERT_EQ(matches.size(), 2u);
        EXPECT_EQ(matches[0].text, literal);
        EXPECT_EQ(matches[1].text, literal);
    }
    EXPECT_FALSE(Regex(Regex::escape("a.b")).contains("axb"));
    EXPECT_FALSE(Regex(Regex::escape("(?i)a")).contains("A"));
    EXPECT_TRUE(Regex(Regex::escape("Jos\u00E9"), Regex::Case::insensitive).contains("JOS\u00C9"));
}

TEST(Regex, ReplacesEveryMatchAndKeepsTheRestByteForByte)
{
    Regex word("\\bgonna\\b", Regex::Case::insensitive);
    EXPECT_EQ(word.replaceAll("I'm gonna go, GONNA " + thumbsUpMedium, "going to"),
        "I'm going to go, going to " + thumbsUpMedium);
    EXPECT_EQ(word.replaceAll("nothing here", "x"), "nothing here");
    EXPECT_EQ(Regex("\\d").replaceAll("a1b2", "$0"), "a$0b$0"); // literal: no group references

    // Untouched parts keep their decomposed form.
    Regex digits("\\d+");
    std::string replaced = digits.replaceAll("caf" + decomposedE + " 12 caf" + decomposedE,
        [](const Regex::Match& match) { return "<" + match.text + ">"; });
    EXPECT_EQ(replaced, "caf" + decomposedE + " <12> caf" + decomposedE);
}

TEST(Regex, RefusesABadPattern)
{
    for (const std::string pattern : { "(", "[a-", "a{2,1}", "\\p{NoSuchProperty}", "*a" }) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(Regex { pattern }, Support::Text::RegexError);
    }
}

TEST(Regex, CopiesKeepTheirOwnPattern)
{
    Regex original("\u00DF+", Regex::Case::sensitive);
    Regex copy = original;
    Regex moved = std::move(original);
    EXPECT_EQ(copy.findAll("a\u00DF\u00DFb").at(0).text, "\u00DF\u00DF");
    EXPECT_TRUE(moved.contains("\u00DF"));
}

TEST(Text, FoldsDiacriticsAndCaseForWordMatching)
{
    EXPECT_EQ(Support::Text::diacriticAndCaseFolded("Or\u00E7amento"), "orcamento");
    EXPECT_EQ(Support::Text::diacriticAndCaseFolded("ORC\u0327AMENTO \u00DCBER"), "orcamento uber");
    // Spacing marks are no diacritics: the Devanagari vowel sign stays.
    EXPECT_EQ(Support::Text::diacriticAndCaseFolded("\u0915\u093F"), "\u0915\u093F");
    EXPECT_EQ(Support::Text::diacriticAndCaseFolded(""), "");
}

TEST(Text, TrimsSpacesAndTabsButNoLineBreaks)
{
    using Support::Text::WhitespaceSet;
    EXPECT_EQ(Support::Text::trimmed(" \t\u00A0\u3000 note \t", WhitespaceSet::spacesAndTabs), "note");
    EXPECT_EQ(Support::Text::trimmed("\r\n note \r", WhitespaceSet::spacesAndTabs), "\r\n note \r");
    EXPECT_EQ(Support::Text::trimmed("\u2028x\u0085", WhitespaceSet::spacesAndTabs), "\u2028x\u0085");
}
