#include "DictationCoordinator/DictionaryApplication.h"

#include <optional>
#include <string>

#include "Support/Text.h"

namespace DictationCoordinator {

namespace {

namespace Text = Support::Text;

std::string folded(std::string_view text)
{
    return Text::nfc(Text::caseFolded(Text::nfc(text)));
}

bool isWordCharacter(char32_t c)
{
    return Text::isLetter(c) || Text::isNumber(c);
}

// The code point that ends right before `at` / starts at `at`, if any.
std::optional<char32_t> pointBefore(std::string_view text, std::size_t at)
{
    if (at == 0) {
        return std::nullopt;
    }
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return Text::firstCodePoint(text.substr(start, at - start));
}

std::optional<char32_t> pointAt(std::string_view text, std::size_t at)
{
    return at < text.size() ? Text::firstCodePoint(text.substr(at)) : std::nullopt;
}

// Whether `word` occurs in `haystack` with no letter or number right before or after it, as the
// replacer's own pattern demands.
bool occursAsWord(std::string_view haystack, std::string_view word)
{
    for (auto at = haystack.find(word); at != std::string_view::npos; at = haystack.find(word, at + 1)) {
        const auto before = pointBefore(haystack, at);
        const auto after = pointAt(haystack, at + word.size());
        if ((!before || !isWordCharacter(*before)) && (!after || !isWordCharacter(*after))) {
            return true;
        }
    }
    return false;
}

} // namespace

AppCore::DictionaryReplacer::Outcome applyDictionary(
    const std::vector<AppCore::DictionaryEntry>& entries, std::string_view text)
{
    std::vector<std::string> wrongs(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].wrong && !entries[i].wrong->empty()) {
            wrongs[i] = folded(*entries[i].wrong);
        }
    }
    // Kept entries may put new words into the text (their right forms), so the search widens
    // with each one kept until nothing more can match.
    std::string haystack = folded(text);
    std::vector<bool> kept(entries.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!kept[i] && !wrongs[i].empty() && occursAsWord(haystack, wrongs[i])) {
                kept[i] = true;
                grew = true;
                haystack += ' ';
                haystack += folded(entries[i].right);
            }
        }
    }
    std::vector<AppCore::DictionaryEntry> candidates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept[i]) {
            candidates.push_back(entries[i]);
        }
    }
    return AppCore::DictionaryReplacer::apply(candidates, text);
}

} // namespace DictationCoordinator
