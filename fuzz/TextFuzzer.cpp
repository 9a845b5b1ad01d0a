// Support::Text on any bytes, ill-formed UTF-8 included: every result is well-formed UTF-8,
// ill-formed input reads as U+FFFD, normalisation and case folding are idempotent, the
// grapheme functions partition the text, and an escaped literal matches itself exactly.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "Support/Text.h"

namespace Text = Support::Text;

namespace {

void checkWellFormed(const std::string& text, const char* what)
{
    Fuzz::check(Fuzz::isWellFormedUtf8(text), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = Fuzz::bytes(data, size);
    const bool wellFormed = Fuzz::isWellFormedUtf8(text);

    const auto codePoints = Text::codePoints(text);
    const auto recoded = Text::utf8(codePoints);
    checkWellFormed(recoded, "code points wrote ill-formed UTF-8");
    if (wellFormed)
        Fuzz::check(recoded == text, "well-formed text does not survive its code points");
    for (char32_t c : codePoints)
        Fuzz::check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "a code point that is no scalar value");
    if (!text.empty())
        Fuzz::check(Text::firstCodePoint(text) == codePoints.front(), "the first code point differs");

    const auto nfc = Text::nfc(text);
    checkWellFormed(nfc, "NFC wrote ill-formed UTF-8");
    Fuzz::check(Text::nfc(nfc) == nfc, "NFC is not idempotent");
    Fuzz::check(Text::canonicallyEqual(text, nfc), "a text is not canonically equal to its NFC form");
    Fuzz::check(Text::compareCanonically(text, nfc) == std::strong_ordering::equal, "a text orders apart from its NFC");

    for (const auto& changed :
        { Text::uppercased(text), Text::lowercased(text), Text::caseFolded(text), Text::wordKey(text) })
        checkWellFormed(changed, "a case change wrote ill-formed UTF-8");
    // Trimming and splitting hand out pieces of the text as it is; an ill-formed sequence is
    // U+FFFD to them, never white space.
    for (auto set : { Text::WhitespaceSet::whiteSpace, Text::WhitespaceSet::whitespaceAndNewlines }) {
        const auto trimmed = Text::trimmed(text, set);
        Fuzz::check(text.find(trimmed) != std::string_view::npos, "trimming gave text that is not in the input");
        Fuzz::check(Text::trimmed(trimmed, set) == trimmed, "trimming is not idempotent");
        if (wellFormed)
            checkWellFormed(trimmed, "trimming cut a character");
    }
    const auto folded = Text::caseFolded(text);
    Fuzz::check(Text::caseFolded(folded) == folded, "case folding is not idempotent");
    const auto key = Text::wordKey(text);
    Fuzz::check(Text::wordKey(key) == key, "a word key is not its own key");

    const auto boundaries = Text::graphemeBoundaries(text);
    Fuzz::check(!boundaries.empty() && boundaries.front() == 0 && boundaries.back() == text.size(),
        "grapheme boundaries do not span the text");
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        Fuzz::check(boundaries[i] > boundaries[i - 1], "grapheme boundaries that do not increase");
    Fuzz::check(Text::graphemeCount(text) == boundaries.size() - 1, "the grapheme count disagrees with the boundaries");
    const auto graphemes = Text::graphemes(text);
    Fuzz::check(graphemes.size() == boundaries.size() - 1, "graphemes disagree with the boundaries");
    if (wellFormed) {
        Fuzz::check(std::accumulate(graphemes.begin(), graphemes.end(), std::string()) == text,
            "the graphemes do not make up the text");
        const auto half = graphemes.size() / 2;
        Fuzz::check(Text::graphemeSlice(text, 0, half) + Text::graphemeSlice(text, half) == text,
            "two slices do not make up the text");
    }
    for (const auto& word : Text::splitOnWhitespace(text)) {
        Fuzz::check(!word.empty(), "an empty piece between white space");
        Fuzz::check(text.find(word) != std::string_view::npos, "a piece between white space is not in the input");
        if (wellFormed)
            checkWellFormed(word, "a piece between white space cut a character");
    }

    if (wellFormed) {
        const Text::Regex literal(Text::Regex::escape(text));
        const auto match = literal.firstMatch(text);
        Fuzz::check(match && match->range.begin == 0 && match->range.end == text.size() && match->text == text,
            "an escaped text does not match itself whole");
        const Text::Regex insensitive(Text::Regex::escape(text), Text::Regex::Case::insensitive);
        Fuzz::check(insensitive.contains(text), "an escaped text does not match itself ignoring case");
    }
    return 0;
}
