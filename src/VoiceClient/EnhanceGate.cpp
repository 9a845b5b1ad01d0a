#include "VoiceClient/EnhanceGate.h"

#include <algorithm>

#include "Support/Text.h"

namespace VoiceClient::EnhanceGate {

namespace Text = Support::Text;

namespace {

std::vector<std::vector<std::string>> normalisedPhrases(std::initializer_list<std::vector<std::string>> phrases)
{
    std::vector<std::vector<std::string>> result;
    for (const auto& phrase : phrases) {
        std::vector<std::string> words;
        for (const auto& word : phrase)
            words.push_back(Text::nfc(word));
        result.push_back(std::move(words));
    }
    return result;
}

bool isTerminalMark(std::string_view character)
{
    const auto& marks = terminalMarks();
    return std::find(marks.begin(), marks.end(), character) != marks.end();
}

bool isFiller(const std::string& word, const std::set<std::string>& fillers)
{
    if (fillers.contains(word))
        return true;
    return std::any_of(fillers.begin(), fillers.end(),
        [&](const std::string& filler) { return Text::canonicallyEqual(filler, word); });
}

} // namespace

const std::set<std::string>& defaultFillers()
{
    static const std::set<std::string> fillers = [] {
        std::set<std::string> result;
        for (const char* word : { "uh", "uhh", "um", "umm", "er", "err", "ah", "ahh", "eh", "hmm", "hm", "mm", "like",
                 "basically", "né", "tipo", "sabe", "assim", "enfim", "aham", "ãh", "ãhn", "ahn", "uhum" })
            result.insert(Text::nfc(word));
        return result;
    }();
    return fillers;
}

const Config& defaultConfig()
{
    static const Config config { defaultFillers(), 60, 6, 20 };
    return config;
}

const std::vector<std::vector<std::string>>& fillerPhrases()
{
    static const auto phrases = normalisedPhrases({
        { "you", "know" },
        { "i", "mean" },
        { "sort", "of" },
        { "kind", "of" },
        { "sei", "lá" },
        { "pois", "é" },
        { "olha", "só" },
    });
    return phrases;
}

const std::vector<std::vector<std::string>>& commandPhrases()
{
    static const auto phrases = normalisedPhrases({
        { "nova", "linha" },
        { "novo", "parágrafo" },
        { "vírgula" },
        { "ponto" },
        { "aspas" },
        { "new", "line" },
        { "new", "paragraph" },
        { "bullet" },
        { "comma" },
        { "period" },
        { "quote" },
        { "na", "verdade" },
        { "aliás" },
        { "apaga", "isso" },
        { "actually" },
        { "scratch", "that" },
        { "primeiro" },
        { "segundo" },
        { "terceiro" },
        { "first" },
        { "second" },
        { "third" },
    });
    return phrases;
}

const std::vector<std::string>& terminalMarks()
{
    static const std::vector<std::string> marks { ".", "!", "?", "\u2026" };
    return marks;
}

bool containsRun(const std::vector<std::string>& words, const std::vector<std::string>& phrase)
{
    if (phrase.empty() || phrase.size() > words.size())
        return false;
    for (std::size_t start = 0; start + phrase.size() <= words.size(); ++start) {
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(start),
                [](const std::string& a, const std::string& b) { return Text::canonicallyEqual(a, b); }))
            return true;
    }
    return false;
}

bool passes(std::string_view text, const Config& config, Punctuation punctuation)
{
    if (text.empty())
        return false;

    const auto characters = Text::graphemes(text);
    // A cluster is judged by its first scalar, so "\r\n" counts as a break too.
    for (const auto& character : characters) {
        if (Text::isLineBreak(*Text::firstCodePoint(character)))
            return false;
    }

    const auto words = Text::splitOnWhitespace(text);
    if (words.empty() || std::ssize(words) > config.maxWords)
        return false;

    const auto commas = std::count(characters.begin(), characters.end(), ",");
    if (commas > config.maxCommas)
        return false;

    if (punctuation == Punctuation::unpunctuated) {
        auto end = characters.end();
        while (end != characters.begin() && isTerminalMark(*(end - 1)))
            --end;
        // A sentence mark before the final run means more than one sentence.
        if (std::any_of(characters.begin(), end, [](const std::string& c) { return isTerminalMark(c); }))
            return false;
        if (commas == 0 && std::ssize(words) > config.maxUnpunctuatedWords)
            return false;
    }

    std::vector<std::string> normalised;
    normalised.reserve(words.size());
    for (const auto& word : words)
        normalised.push_back(Text::wordKey(word));

    if (!config.fillers.empty()) {
        for (const auto& word : normalised) {
            if (isFiller(word, config.fillers))
                return false;
        }
    }
    for (const auto& phrase : fillerPhrases()) {
        if (containsRun(normalised, phrase))
            return false;
    }
    for (const auto& phrase : commandPhrases()) {
        if (containsRun(normalised, phrase))
            return false;
    }
    return true;
}

bool isAlreadyClean(std::string_view text, const Config& config)
{
    const auto trimmed = Text::trimmed(text);
    if (!passes(trimmed, config, Punctuation::punctuated))
        return false;

    const auto characters = Text::graphemes(trimmed);
    auto letter = std::find_if(characters.begin(), characters.end(),
        [](const std::string& c) { return Text::isLetter(*Text::firstCodePoint(c)); });
    if (letter == characters.end() || !Text::isUppercase(*Text::firstCodePoint(*letter)))
        return false;
    return isTerminalMark(characters.back());
}

std::optional<std::string> verbatimText(std::string_view text, const Config& config)
{
    const auto trimmed = Text::trimmed(text);
    if (!passes(trimmed, config, Punctuation::unpunctuated))
        return std::nullopt;
    return finishVerbatim(trimmed);
}

std::string finishVerbatim(std::string_view text)
{
    auto characters = Text::graphemes(text);
    if (characters.empty())
        return {};
    // The first character, not the first letter: "¿qué" keeps its lower-case q.
    characters.front() = Text::uppercased(characters.front());
    if (characters.back() == ":") {
        std::string result;
        for (const auto& c : characters)
            result += c;
        return result;
    }
    while (!characters.empty() && (characters.back() == "," || characters.back() == ";"))
        characters.pop_back();

    std::string result;
    for (const auto& c : characters)
        result += c;
    if (Text::splitOnWhitespace(result).size() >= 3 && !isTerminalMark(characters.back()))
        result += ".";
    return result;
}

} // namespace VoiceClient::EnhanceGate
