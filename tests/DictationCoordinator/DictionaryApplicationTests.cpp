#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DictationCoordinator/DictionaryApplication.h"

using namespace DictationCoordinator;
using AppCore::DictionaryEntry;

namespace {

DictionaryEntry replacement(std::string id, std::string wrong, std::string right, bool rejected = false)
{
    return DictionaryEntry(std::move(id), std::move(wrong), std::move(right), DictionaryEntry::Kind::replacement,
        DictionaryEntry::Source::manual, 0, 0, false, rejected, Support::Date(), std::nullopt);
}

} // namespace

TEST(DictionaryApplication, GivesTheReplacersResultWithOnlyTheEntriesThatCanMatch)
{
    std::vector<DictionaryEntry> entries;
    for (int i = 0; i < 50; ++i) {
        entries.push_back(replacement("n" + std::to_string(i), "absent" + std::to_string(i), "X"));
    }
    entries.push_back(replacement("a", "corvel", "Corvelle"));
    entries.push_back(replacement("b", "fooo", "bar baz"));
    entries.push_back(replacement("c", "baz", "qux")); // only reachable through b's right form
    entries.push_back(replacement("d", "cafe\u0301", "Caf\u00e9 Noir"));
    entries.push_back(replacement("e", "STRASSE", "Stra\u00dfe"));
    entries.push_back(replacement("f", "ship", "sail", true));
    const char* texts[] = {
        "ping corvel about Corvel's fooo",
        "the caf\u00e9 on the strasse, ship it",
        "nothing to replace here",
        "",
        "corvelle stays corvelle",
        "corvel, corvel2 and xcorvel; (CORVEL)",
        "écorvel corvelé corveĺ",
    };
    for (const char* text : texts) {
        EXPECT_EQ(applyDictionary(entries, text), AppCore::DictionaryReplacer::apply(entries, text)) << text;
    }
    EXPECT_EQ(applyDictionary(entries, "a fooo").text, "a bar qux");
}

TEST(DictionaryApplication, KeepsEntriesThatOnlyMatchOnceAnotherEntryHasReplaced)
{
    const struct {
        std::string text;
        std::vector<DictionaryEntry> entries;
        std::string expected;
    } cases[] = {
        // The right form of a longer entry completes a shorter one's wrong form with the text after it.
        { "one hundred %", { replacement("a", "one hundred", "100"), replacement("b", "100 %", "100%") }, "100%" },
        // A replaced neighbour ends the letter that kept a shorter form from being a whole word.
        { "~s", { replacement("a", "s", "="), replacement("b", "~", "x") }, "x=" },
        // A right form in another letter case.
        { "go now", { replacement("a", "go now", "GO"), replacement("b", "go", "went") }, "Went" },
    };
    for (const auto& c : cases) {
        const auto expected = AppCore::DictionaryReplacer::apply(c.entries, c.text);
        EXPECT_EQ(expected.text, c.expected) << c.text;
        const auto actual = applyDictionary(c.entries, c.text);
        EXPECT_EQ(actual.text, expected.text) << c.text;
        EXPECT_EQ(actual.appliedCounts, expected.appliedCounts) << c.text;
    }
}

// Dictionaries and texts drawn from a handful of characters, so that right forms keep making and
// breaking other entries' wrong forms and word boundaries: letters in both cases, a letter whose
// folding is two letters, a decomposed accent, a mark that folds to a letter, a digit, spaces and
// symbols.
TEST(DictionaryApplication, GivesTheReplacersResultOnGeneratedDictionaries)
{
    const std::vector<std::string> alphabet
        = { "a", "A", "s", "S", "\u00df", "e", "\u0301", "\u00e9", "\u0345", "1", " ", " ", "~", "%", "-" };
    // Pieces come from the alphabet, or now and then from the forms drawn before, so that texts
    // hold wrong forms and right forms hold parts of other wrong forms.
    std::vector<std::string> forms;
    const auto draw = [&](std::mt19937& random, int shortest, int longest) {
        std::uniform_int_distribution<int> length(shortest, longest);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string text;
        for (int n = length(random); n > 0; --n) {
            if (!forms.empty() && std::uniform_int_distribution<int>(0, 2)(random) == 0)
                text += forms[std::uniform_int_distribution<std::size_t>(0, forms.size() - 1)(random)];
            else
                text += alphabet[pick(random)];
        }
        return text;
    };
    int differences = 0;
    for (std::uint32_t seed = 1; seed <= 1000 && differences < 5; ++seed) {
        std::mt19937 random(seed);
        forms.clear();
        std::vector<DictionaryEntry> entries;
        const int count = std::uniform_int_distribution<int>(1, 8)(random);
        for (int i = 0; i < count; ++i) {
            const bool rejected = std::uniform_int_distribution<int>(0, 9)(random) == 0;
            std::string wrong = draw(random, 1, 2);
            std::string right = draw(random, 0, 3);
            forms.push_back(wrong);
            forms.push_back(right);
            entries.push_back(replacement("e" + std::to_string(i), std::move(wrong), std::move(right), rejected));
        }
        const std::string text = draw(random, 0, 8);
        const auto expected = AppCore::DictionaryReplacer::apply(entries, text);
        const auto actual = applyDictionary(entries, text);
        if (actual != expected) {
            ++differences;
            ADD_FAILURE() << "seed " << seed << ": text \"" << text << "\" gave \"" << actual.text << "\" instead of \""
                          << expected.text << "\"";
        }
    }
}
