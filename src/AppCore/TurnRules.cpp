#include "AppCore/TurnRules.h"

#include <algorithm>
#include <array>

#include "Support/Text.h"

namespace AppCore::TurnRules {

namespace {

constexpr std::array<std::string_view, 4> terminalMarks = { ".", "!", "?", "\u2026" };
constexpr std::array<std::string_view, 7> closingMarks = { "\"", "\u201D", "\u2019", "'", ")", "]", "\u00BB" };

bool isTerminal(std::string_view character)
{
    return std::find(terminalMarks.begin(), terminalMarks.end(), character) != terminalMarks.end();
}

bool isClosing(std::string_view character)
{
    return std::find(closingMarks.begin(), closingMarks.end(), character) != closingMarks.end();
}

// A user-perceived character is whitespace when its first code point is.
bool isWhitespace(std::string_view character)
{
    auto first = Support::Text::firstCodePoint(character);
    return first && Support::Text::isWhitespace(*first, Support::Text::WhitespaceSet::whiteSpace);
}

} // namespace

std::vector<std::string> words(std::string_view text)
{
    return Support::Text::splitOnWhitespace(text, Support::Text::WhitespaceSet::whiteSpace);
}

std::int64_t wordCount(std::string_view text)
{
    return static_cast<std::int64_t>(words(text).size());
}

std::int64_t sentenceCount(std::string_view text)
{
    std::vector<std::string> characters = Support::Text::graphemes(text);
    std::int64_t count = 0;
    std::size_t i = 0;
    while (i < characters.size()) {
        if (!isTerminal(characters[i])) {
            ++i;
            continue;
        }
        while (i < characters.size() && isTerminal(characters[i]))
            ++i;
        while (i < characters.size() && isClosing(characters[i]))
            ++i;
        if (i == characters.size() || isWhitespace(characters[i]))
            ++count;
    }
    return count;
}

bool endsSentence(std::string_view text)
{
    std::vector<std::string> characters
        = Support::Text::graphemes(Support::Text::trimmed(text, Support::Text::WhitespaceSet::whitespaceAndNewlines));
    while (!characters.empty() && isClosing(characters.back()))
        characters.pop_back();
    return !characters.empty() && isTerminal(characters.back());
}

bool shouldJoin(
    std::string_view previousText, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs)
{
    if (wordCount(newText) <= alwaysJoinMaxWords)
        return true;
    // Computed unsigned so that extreme timestamps cannot overflow; an overlap is no pause.
    bool longPause = newStartMs > previousEndMs
        && static_cast<std::uint64_t>(newStartMs) - static_cast<std::uint64_t>(previousEndMs)
            >= static_cast<std::uint64_t>(newLinePauseMs);
    if (longPause)
        return false;
    if (wordCount(previousText) < growingLineMaxWords && sentenceCount(previousText) < growingLineMaxSentenceEnds)
        return true;
    return !endsSentence(previousText);
}

} // namespace AppCore::TurnRules
