#include "DictationCore/CaretSpacing.h"

#include <unicode/uchar.h>

#include "DictationCore/AccessibilityTree.h"
#include "Support/Text.h"

namespace DictationCore::CaretSpacing {

namespace {

bool isStraightQuote(char32_t c)
{
    return c == U'"' || c == U'\'';
}

// Brackets and quotes that open (general categories Ps and Pi), and the inverted marks that open
// a Spanish question or exclamation.
bool opens(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_START_PUNCTUATION || type == U_INITIAL_PUNCTUATION || c == U'¿' || c == U'¡';
}

// Punctuation that closes what comes before it: brackets and quotes that close (Pe, Pf), and the
// marks that end a clause or a sentence.
bool closes(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    if (type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION) {
        return true;
    }
    switch (c) {
    case U'.':
    case U',':
    case U';':
    case U':':
    case U'!':
    case U'?':
    case U'…':
    case U'%':
    case U'‰':
        return true;
    default:
        return false;
    }
}

// Characters that join what follows them to the word before: a hyphen or slash inside a word,
// the at sign of an address or handle, a hash, an underscore.
bool joins(char32_t c)
{
    return c == U'-' || c == U'/' || c == U'@' || c == U'#' || c == U'_';
}

bool isSpaceOrBreak(char32_t c)
{
    return Support::Text::isWhitespace(c, Support::Text::WhitespaceSet::whitespaceAndNewlines)
        || Support::Text::isWhitespace(c);
}

// Whether the rule wants a space between the characters before the caret and `first`.
bool wantsSpace(const std::u32string& before, char32_t first)
{
    if (before.empty()) {
        return false;
    }
    const char32_t last = before.back();
    const std::optional<char32_t> previous
        = before.size() >= 2 ? std::optional<char32_t>(before[before.size() - 2]) : std::nullopt;
    if (isSpaceOrBreak(last) || isSpaceOrBreak(first) || closes(first)) {
        return false;
    }
    if (opens(last)) {
        return false;
    }
    if (isStraightQuote(last)) {
        // A quote after a space, at the start, or after an opener opens what follows it.
        const bool opening = !previous || isSpaceOrBreak(*previous) || opens(*previous);
        return !opening;
    }
    if (joins(last)) {
        // " - " is a dash between words; "well-" is a word that goes on.
        return last == U'-' && previous && isSpaceOrBreak(*previous);
    }
    return true;
}

} // namespace

std::string spacedAtCaret(const std::optional<std::string>& beforeCaret, std::string_view text)
{
    if (!beforeCaret) {
        return std::string(text);
    }
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
        ++start;
    }
    const std::string_view body = text.substr(start);
    const auto first = Support::Text::firstCodePoint(body);
    if (!first) {
        return std::string(text);
    }
    if (wantsSpace(Support::Text::codePoints(*beforeCaret), *first)) {
        return " " + std::string(body);
    }
    return std::string(body);
}

std::optional<std::string> textBeforeCaret(AccessibleElement& element)
{
    const auto range = element.selectedRange();
    if (!range) {
        return std::nullopt;
    }
    if (range->location == 0) {
        return std::string();
    }
    const std::size_t from = range->location > contextCharacters ? range->location - contextCharacters : 0;
    return element.text(from, range->location - from);
}

} // namespace DictationCore::CaretSpacing
