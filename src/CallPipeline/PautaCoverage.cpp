#include "CallPipeline/PautaCoverage.h"

#include <array>
#include <set>

#include "Support/Text.h"

namespace CallPipeline::PautaCoverage {

namespace {

constexpr std::array<std::string_view, 6> itemMarkers = { "- ", "* ", "\u2022 ", "-", "*", "\u2022" };

// The newline set of agenda lines: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isAgendaNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isAgendaSpace(char32_t c)
{
    return Support::Text::isWhitespace(c, Support::Text::WhitespaceSet::spacesAndTabs);
}

std::u32string_view trimmedSpaces(std::u32string_view text)
{
    while (!text.empty() && isAgendaSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAgendaSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isAlphanumeric(char32_t c)
{
    return Support::Text::isLetter(c) || Support::Text::isMark(c) || Support::Text::isNumber(c);
}

std::set<std::string> wordSet(std::string_view text)
{
    std::vector<std::string> all = words(text);
    return { all.begin(), all.end() };
}

} // namespace

std::vector<std::string> items(const std::optional<std::string>& agenda)
{
    std::vector<std::string> result;
    if (!agenda)
        return result;
    std::u32string points = Support::Text::codePoints(*agenda);
    std::size_t start = 0;
    while (start <= points.size()) {
        std::size_t end = start;
        while (end < points.size() && !isAgendaNewline(points[end]))
            ++end;
        std::u32string_view line = trimmedSpaces(std::u32string_view(points).substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        auto stripped = stripMarker(Support::Text::utf8(line));
        if (!stripped)
            continue;
        std::u32string rest = Support::Text::codePoints(*stripped);
        std::u32string_view item = trimmedSpaces(rest);
        if (!item.empty())
            result.push_back(Support::Text::utf8(item));
    }
    return result;
}

std::optional<std::string> stripMarker(std::string_view line)
{
    for (std::string_view marker : itemMarkers)
        if (line.substr(0, marker.size()) == marker)
            return std::string(line.substr(marker.size()));
    std::u32string points = Support::Text::codePoints(line);
    std::size_t i = 0;
    while (i < points.size() && Support::Text::hasNumericType(points[i]))
        ++i;
    if (i == 0 || i == points.size() || (points[i] != U'.' && points[i] != U')'))
        return std::nullopt;
    return Support::Text::utf8(std::u32string_view(points).substr(i + 1));
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    std::u32string current;
    for (char32_t c : Support::Text::codePoints(Support::Text::diacriticAndCaseFolded(text))) {
        if (isAlphanumeric(c)) {
            current += c;
        } else if (!current.empty()) {
            result.push_back(Support::Text::utf8(current));
            current.clear();
        }
    }
    if (!current.empty())
        result.push_back(Support::Text::utf8(current));
    return result;
}

namespace {

bool isCoveredBy(std::string_view item, const std::set<std::string>& spoken)
{
    std::set<std::string> significant;
    for (std::string& word : words(item))
        if (Support::Text::graphemeCount(word) >= shortestSignificantWord)
            significant.insert(std::move(word));
    if (significant.empty())
        return false;
    std::size_t matched = 0;
    for (const auto& word : significant)
        matched += spoken.count(word);
    return static_cast<double>(matched) / static_cast<double>(significant.size()) >= coverageThreshold;
}

} // namespace

bool isCovered(std::string_view item, std::string_view transcript)
{
    return isCoveredBy(item, wordSet(transcript));
}

std::pair<std::size_t, std::size_t> score(const std::vector<std::string>& items, std::string_view transcript)
{
    // The transcript's words are read once for all items: a long agenda against a long call
    // would otherwise fold and split the whole transcript again for every item.
    if (items.empty())
        return { 0, 0 };
    const std::set<std::string> spoken = wordSet(transcript);
    std::size_t covered = 0;
    for (const auto& item : items)
        covered += isCoveredBy(item, spoken) ? 1 : 0;
    return { covered, items.size() };
}

} // namespace CallPipeline::PautaCoverage
