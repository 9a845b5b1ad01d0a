#include "CorvelleUI/Settings/DictionaryWordRule.h"

#include "Support/Text.h"

namespace CorvelleUI::DictionaryWordRule {

namespace {

bool dictionaryWordBreaksALine(char32_t codePoint)
{
    const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
    const bool bidirectionalFormatting
        = (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
    return control || bidirectionalFormatting || Support::Text::isLineBreak(codePoint);
}

} // namespace

std::string trimmedWord(std::string_view word)
{
    return Support::Text::trimmed(word, Support::Text::WhitespaceSet::spacesAndTabs);
}

bool takes(std::string_view word)
{
    // A cheap bound first: a grapheme holds at least one byte, so a short text needs no count.
    if (word.size() > maximumLength && Support::Text::graphemeCount(word) > maximumLength) {
        return false;
    }
    for (const char32_t codePoint : Support::Text::codePoints(word)) {
        if (dictionaryWordBreaksALine(codePoint)) {
            return false;
        }
    }
    return true;
}

} // namespace CorvelleUI::DictionaryWordRule
