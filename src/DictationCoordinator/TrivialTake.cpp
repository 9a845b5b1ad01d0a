#include "DictationCoordinator/TrivialTake.h"

#include <algorithm>

#include "Support/Text.h"
#include "VoiceClient/EnhanceGate.h"

namespace DictationCoordinator::TrivialTake {

namespace Text = Support::Text;

namespace {

constexpr std::size_t maxWords = 8;
constexpr std::size_t maxCommas = 2;

bool isTerminal(std::string_view character)
{
    const auto& marks = terminalPunctuation();
    return std::any_of(
        marks.begin(), marks.end(), [&](const std::string& mark) { return Text::canonicallyEqual(character, mark); });
}

std::vector<std::string> wordsOf(std::string_view trimmed)
{
    return Text::splitOnWhitespace(trimmed, Text::WhitespaceSet::whiteSpace);
}

} // namespace

const std::vector<std::string>& terminalPunctuation()
{
    static const std::vector<std::string> marks { ".", "!", "?", "\u2026" };
    return marks;
}

const std::vector<std::vector<std::string>>& commandPhrases()
{
    static const std::vector<std::vector<std::string>> phrases = [] {
        std::vector<std::vector<std::string>> raw {
            { "nova", "linha" },
            { "novo", "par\u00e1grafo" },
            { "v\u00edrgula" },
            { "ponto" },
            { "aspas" },
            { "new", "line" },
            { "new", "paragraph" },
            { "bullet" },
            { "comma" },
            { "period" },
            { "na", "verdade" },
            { "ali\u00e1s" },
            { "apaga", "isso" },
            { "actually" },
            { "scratch", "that" },
            { "primeiro" },
            { "segundo" },
            { "terceiro" },
            { "first" },
            { "second" },
            { "third" },
        };
        return raw;
    }();
    return phrases;
}

bool isTrivial(std::string_view text)
{
    const std::string trimmed = Text::trimmed(text);
    if (trimmed.empty()) {
        return false;
    }
    std::vector<std::string> characters = Text::graphemes(trimmed);
    for (const auto& character : characters) {
        if (auto first = Text::firstCodePoint(character); first && Text::isLineBreak(*first)) {
            return false;
        }
    }
    const auto words = wordsOf(trimmed);
    if (words.size() > maxWords) {
        return false;
    }
    if (static_cast<std::size_t>(std::count(trimmed.begin(), trimmed.end(), ',')) > maxCommas) {
        return false;
    }
    while (!characters.empty() && isTerminal(characters.back())) {
        characters.pop_back();
    }
    if (std::any_of(characters.begin(), characters.end(), [](const std::string& c) { return isTerminal(c); })) {
        return false;
    }
    std::vector<std::string> normalised;
    normalised.reserve(words.size());
    for (const auto& word : words) {
        normalised.push_back(Text::wordKey(word));
    }
    for (const auto& phrase : commandPhrases()) {
        if (VoiceClient::EnhanceGate::containsRun(normalised, phrase)) {
            return false;
        }
    }
    return true;
}

std::string tidy(std::string_view text)
{
    std::string result = Text::trimmed(text);
    if (result.empty()) {
        return result;
    }
    const std::string first = Text::graphemeSlice(result, 0, 1);
    result = Text::uppercased(first) + result.substr(first.size());
    if (result.back() == ':') {
        return result;
    }
    while (!result.empty() && (result.back() == ',' || result.back() == ';')) {
        result.pop_back();
    }
    if (wordsOf(result).size() >= 3) {
        const auto characters = Text::graphemes(result);
        if (characters.empty() || !isTerminal(characters.back())) {
            result += ".";
        }
    }
    return result;
}

} // namespace DictationCoordinator::TrivialTake
