#include "VoiceClient/PrimerEchoGuard.h"

#include <algorithm>

#include "Support/Text.h"

namespace VoiceClient {

namespace {

bool isWordCharacter(std::string_view character)
{
    auto first = Support::Text::firstCodePoint(character);
    return first && (Support::Text::isLetter(*first) || Support::Text::isNumber(*first));
}

bool isSeparator(char32_t c)
{
    switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
    case U'.':
    case U',':
    case U';':
    case U':':
    case U'!':
    case U'?':
    case U'\u2026':
    case U'\u2014':
    case U'\u2013':
    case U'-':
        return true;
    default:
        return false;
    }
}

// An echo at either end counts when it covers the whole primer, or at least four words and at
// least half of the primer.
bool counts(std::size_t length, std::size_t primerCount)
{
    return length == primerCount
        || (length >= 4 && static_cast<double>(primerCount) * 0.5 <= static_cast<double>(length));
}

} // namespace

std::vector<PrimerEchoGuard::Tok> PrimerEchoGuard::tokens(std::string_view text)
{
    std::vector<Tok> result;
    auto bounds = Support::Text::graphemeBoundaries(text);
    std::optional<std::size_t> runStart;
    auto close = [&](std::size_t end) {
        if (!runStart)
            return;
        result.push_back({ Support::Text::lowercased(text.substr(*runStart, end - *runStart)), *runStart, end });
        runStart.reset();
    };
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        auto character = text.substr(bounds[k], bounds[k + 1] - bounds[k]);
        if (isWordCharacter(character)) {
            if (!runStart)
                runStart = bounds[k];
        } else {
            close(bounds[k]);
        }
    }
    close(text.size());
    return result;
}

std::size_t PrimerEchoGuard::longestRun(
    std::size_t i, const std::vector<Tok>& text, const std::vector<std::string>& primer)
{
    std::size_t best = 0;
    if (i >= text.size())
        return 0;
    for (std::size_t j = 0; j < primer.size(); ++j) {
        if (primer[j] != text[i].norm)
            continue;
        std::size_t length = 0;
        while (i + length < text.size() && j + length < primer.size() && text[i + length].norm == primer[j + length])
            ++length;
        best = std::max(best, length);
    }
    return best;
}

std::string PrimerEchoGuard::removingSpans(
    const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::string_view text)
{
    std::string result;
    std::size_t cursor = 0;
    auto bounds = Support::Text::graphemeBoundaries(text);
    for (const auto& [start, end] : spans) {
        if (start > cursor)
            result.append(text.substr(cursor, start - cursor));
        cursor = std::max(cursor, end);
        // Skip whole characters made only of separators.
        auto next = std::lower_bound(bounds.begin(), bounds.end(), cursor);
        while (next != bounds.end() && next + 1 != bounds.end()) {
            auto character = Support::Text::codePoints(text.substr(*next, *(next + 1) - *next));
            if (!std::all_of(character.begin(), character.end(), isSeparator))
                break;
            ++next;
        }
        if (next != bounds.end())
            cursor = std::max(cursor, *next);
    }
    if (cursor < text.size())
        result.append(text.substr(cursor));
    return Support::Text::trimmed(result, Support::Text::WhitespaceSet::whitespaceAndNewlines);
}

bool PrimerEchoGuard::hasAlphanumeric(std::string_view text)
{
    auto points = Support::Text::codePoints(text);
    return std::any_of(points.begin(), points.end(), [](char32_t c) {
        return Support::Text::isLetter(c) || Support::Text::isMark(c) || Support::Text::isNumber(c);
    });
}

std::optional<std::string> PrimerEchoGuard::strip(std::string_view text, const std::optional<std::string>& primer)
{
    if (!primer || primer->empty())
        return std::string(text);
    std::vector<std::string> p;
    for (auto& token : tokens(*primer))
        p.push_back(std::move(token.norm));
    auto t = tokens(text);
    if (p.empty() || t.empty())
        return std::string(text);

    std::size_t lead = longestRun(0, t, p);
    if (lead == t.size())
        return std::nullopt;
    bool leading = lead > 0 && counts(lead, p.size());

    std::optional<std::size_t> trailStart;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i + longestRun(i, t, p) == t.size()) {
            if (counts(t.size() - i, p.size()))
                trailStart = i;
            break;
        }
    }
    if (!leading && !trailStart)
        return std::string(text);

    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (leading && trailStart && lead >= *trailStart) {
        spans.emplace_back(t.front().start, t.back().end);
    } else {
        if (leading)
            spans.emplace_back(t.front().start, t[lead - 1].end);
        if (trailStart)
            spans.emplace_back(t[*trailStart].start, t.back().end);
    }
    auto result = removingSpans(spans, text);
    if (!hasAlphanumeric(result))
        return std::nullopt;
    return result;
}

} // namespace VoiceClient
