#include <gtest/gtest.h>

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
