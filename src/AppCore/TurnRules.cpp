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
    return static_cast<std::int64_t>(
        Support::Text::splitOnWhitespaceCount(text, Support::Text::WhitespaceSet::whiteSpace));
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

LineSummary summary(std::string_view text)
{
    return { wordCount(text), sentenceCount(text), endsSentence(text) };
}

bool shouldJoin(
    std::string_view previousText, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs)
{
    if (wordCount(newText) <= alwaysJoinMaxWords)
        return true;
    return shouldJoin(summary(previousText), previousEndMs, newText, newStartMs);
}

bool shouldJoin(
    const LineSummary& previous, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs)
{
    if (wordCount(newText) <= alwaysJoinMaxWords)
        return true;
    // Computed unsigned so that extreme timestamps cannot overflow; an overlap is no pause.
    bool longPause = newStartMs > previousEndMs
        && static_cast<std::uint64_t>(newStartMs) - static_cast<std::uint64_t>(previousEndMs)
            >= static_cast<std::uint64_t>(newLinePauseMs);
    if (longPause)
        return false;
    if (previous.wordCount < growingLineMaxWords && previous.sentenceCount < growingLineMaxSentenceEnds)
        return true;
    return !previous.endsSentence;
}

void RunningSummary::step(PassState& state, std::string_view character)
{
    bool space = isWhitespace(character);
    if (!space && !state.inWord)
        ++state.words;
    state.inWord = !space;

    bool terminal = isTerminal(character);
    bool closing = isClosing(character);
    if (terminal) {
        state.sentenceRun = 1;
    } else if (closing && state.sentenceRun != 0) {
        state.sentenceRun = 2;
    } else {
        if (space && state.sentenceRun != 0)
            ++state.sentences;
        state.sentenceRun = 0;
    }

    // The ending is read as trimming would read it: only a character made of whitespace alone
    // is trimmed away.
    bool allSpace = true;
    for (char32_t c : Support::Text::codePoints(character))
        allSpace = allSpace && Support::Text::isWhitespace(c, Support::Text::WhitespaceSet::whitespaceAndNewlines);
    if (terminal)
        state.ending = 1;
    else if (closing)
        state.ending = state.ending == 1 ? 1 : 0;
    else if (allSpace)
        state.ending = state.ending != 0 ? 2 : 0;
    else
        state.ending = 0;
}

LineSummary RunningSummary::finish(const PassState& state)
{
    return { state.words, state.sentences + (state.sentenceRun != 0 ? 1 : 0), state.ending != 0 };
}

void RunningSummary::append(std::string_view text, std::size_t appendedBytes)
{
    if (appendedBytes == 0)
        return;
    std::string_view rescanned = text.substr(lastOffset_);
    std::vector<std::size_t> boundaries = Support::Text::graphemeBoundaries(rescanned);
    PassState state = beforeLast_;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        if (i + 2 == boundaries.size()) {
            beforeLast_ = state;
            lastOffset_ += boundaries[i];
        }
        step(state, rescanned.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    }
    current_ = finish(state);
}

} // namespace AppCore::TurnRules
