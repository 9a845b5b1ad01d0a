#include "CorvelleUI/Calls/CallRecap.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "CallPipeline/CallNotesExpansion.h"
#include "Support/Text.h"

namespace CorvelleUI::CallRecap {

namespace {

using Support::Text::Regex;
using Support::Text::WhitespaceSet;

std::string callRecapTrimmed(std::string_view text)
{
    return Support::Text::trimmed(text, WhitespaceSet::spacesAndTabs);
}

std::string callRecapBlankTrimmed(std::string_view text)
{
    return Support::Text::trimmed(text, WhitespaceSet::whitespaceAndNewlines);
}

// The text's pieces between line feeds, empty ones kept.
std::vector<std::string_view> callRecapLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string callRecapJoined(const std::vector<std::string>& lines)
{
    std::string joined;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at > 0)
            joined += '\n';
        joined += lines[at];
    }
    return joined;
}

std::string callRecapLower(std::string_view text)
{
    return Support::Text::lowercased(text);
}

struct CallRecapPattern {
    std::string heading;
    Regex regex;
};

// Built once; a pattern that does not compile is left out, so its heading reads as body text.
const std::vector<CallRecapPattern>& callRecapPatterns()
{
    static const std::vector<CallRecapPattern> patterns = [] {
        std::vector<CallRecapPattern> built;
        for (const auto& heading : knownHeadings()) {
            try {
                built.push_back({ heading,
                    Regex("^\\*{0,2}" + Regex::escape(heading) + "\\*{0,2}\\s*(?:[-\u2013\u2014:]\\s*(.*))?$",
                        Regex::Case::insensitive) });
            } catch (const Support::Text::RegexError&) {
                // An escaped heading always compiles; one that did not would only go unrecognised.
            }
        }
        return built;
    }();
    return patterns;
}

// The parsed summaries, newest use first, bounded by count. Thread-safe.
class CallRecapCache {
public:
    std::optional<std::vector<Section>> find(const std::string& summary)
    {
        std::lock_guard guard(lock_);
        const auto found = index_.find(summary);
        if (found == index_.end())
            return std::nullopt;
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }
    void store(const std::string& summary, std::vector<Section> sections)
    {
        std::lock_guard guard(lock_);
        if (const auto found = index_.find(summary); found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            return;
        }
        order_.emplace_front(summary, std::move(sections));
        index_.emplace(summary, order_.begin());
        while (order_.size() > cacheCapacity) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }
    std::size_t size() const
    {
        std::lock_guard guard(lock_);
        return order_.size();
    }

private:
    using Entry = std::pair<std::string, std::vector<Section>>;
    mutable std::mutex lock_;
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

CallRecapCache& callRecapCache()
{
    static CallRecapCache cache;
    return cache;
}

std::optional<std::int64_t> callRecapInteger(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t at = 0;
    const bool negative = text[0] == '-' || text[0] == '+';
    if (negative)
        at = 1;
    if (at == text.size() || text.size() - at > 12)
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return text[0] == '-' ? -value : value;
}

} // namespace

const std::vector<std::string>& knownHeadings()
{
    static const std::vector<std::string> headings { "TL;DR", "What went well", "To improve", "Decisions",
        "Action items" };
    return headings;
}

std::optional<Heading> matchHeading(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    for (const auto& pattern : callRecapPatterns()) {
        const auto match = pattern.regex.firstMatch(line);
        if (!match)
            continue;
        Heading heading { pattern.heading, std::nullopt };
        if (!match->groups.empty() && match->groups[0]) {
            const auto& range = *match->groups[0];
            heading.rest = callRecapTrimmed(line.substr(range.begin, range.end - range.begin));
        }
        return heading;
    }
    return std::nullopt;
}

std::vector<Section> parseRecapSections(std::string_view summary)
{
    std::optional<std::string> current;
    std::vector<std::string> lines;
    std::vector<std::string> preamble;
    std::vector<Section> sections;
    for (const auto line : callRecapLines(summary)) {
        if (const auto heading = matchHeading(callRecapTrimmed(line))) {
            if (current)
                sections.push_back({ *current, callRecapJoined(lines) });
            current = heading->heading;
            lines.clear();
            if (heading->rest && !heading->rest->empty())
                lines.push_back(*heading->rest);
        } else if (current)
            lines.emplace_back(line);
        else
            preamble.emplace_back(line);
    }
    if (current)
        sections.push_back({ *current, callRecapJoined(lines) });
    if (sections.empty())
        return { Section { "", callRecapBlankTrimmed(summary) } };
    std::string lead = callRecapBlankTrimmed(callRecapJoined(preamble));
    if (!lead.empty())
        sections.insert(sections.begin(), Section { "", std::move(lead) });
    return sections;
}

std::vector<Section> recapSections(const std::optional<std::string>& summary)
{
    if (!summary || callRecapBlankTrimmed(*summary).empty())
        return {};
    auto& cache = callRecapCache();
    if (auto cached = cache.find(*summary))
        return std::move(*cached);
    auto sections = parseRecapSections(*summary);
    cache.store(*summary, sections);
    return sections;
}

std::size_t cachedSummaryCount()
{
    return callRecapCache().size();
}

SectionStyle sectionStyle(std::string_view heading)
{
    const auto lower = callRecapLower(heading);
    if (lower == "tl;dr")
        return { "sparkles", "accentBright", false, true, false };
    if (lower == "what went well")
        return { "checkmark.seal.fill", "wentWell", true, false, false };
    if (lower == "to improve")
        return { "target", "toImprove", true, false, false };
    if (lower == "decisions")
        return { "flag.fill", "accent", true, false, false };
    if (lower == "action items")
        return { "checklist", "purple", true, false, true };
    return { "text.quote", "textSecondary", false, false, false };
}

std::string tabLabel(std::string_view title)
{
    const auto lower = callRecapLower(title);
    if (lower == "action items")
        return "Actions";
    if (lower == "what went well")
        return "Went well";
    if (title.empty())
        return "Summary";
    return std::string(title);
}

std::string stripBulletMarker(std::string_view item)
{
    for (const std::string_view marker : { "\u2014", "\u2013", "-", "\u2022", "*" }) {
        if (item.starts_with(marker))
            return callRecapTrimmed(item.substr(marker.size()));
    }
    return std::string(item);
}

std::vector<std::string> bodyItems(std::string_view body)
{
    std::vector<std::string> items;
    for (const auto line : callRecapLines(body)) {
        auto item = callRecapTrimmed(line);
        if (!item.empty())
            items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::int64_t> lineStamp(std::string_view line)
{
    if (!line.starts_with('['))
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view inside = line.substr(1, close - 1);
    std::size_t start = 0;
    while (start <= inside.size()) {
        const auto colon = inside.find(':', start);
        const auto piece = inside.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (pieces.size() != 2)
        return std::nullopt;
    const auto minutes = callRecapInteger(pieces[0]);
    const auto seconds = callRecapInteger(pieces[1]);
    if (!minutes || !seconds || *minutes < 0 || *seconds < 0 || *seconds > 59)
        return std::nullopt;
    return *minutes * 60 + *seconds;
}

std::vector<TimedLine> timedLines(std::string_view transcript)
{
    std::vector<TimedLine> timed;
    for (const auto raw : callRecapLines(transcript)) {
        auto line = callRecapTrimmed(raw);
        if (line.empty())
            continue;
        if (const auto stamp = lineStamp(line))
            timed.push_back({ *stamp, std::move(line) });
        else if (!timed.empty())
            timed.back().text += "\n" + line;
        else
            timed.push_back({ 0, std::move(line) });
    }
    return timed;
}

std::string excerpt(std::int64_t momentMillis, std::string_view transcript, std::int64_t windowSeconds)
{
    const auto lines = timedLines(transcript);
    if (lines.empty())
        return {};
    const std::int64_t target = std::max<std::int64_t>(momentMillis, 0) / 1000;
    std::vector<std::string> near;
    for (const auto& line : lines) {
        if (std::llabs(line.stamp - target) <= windowSeconds)
            near.push_back(line.text);
    }
    if (!near.empty())
        return callRecapJoined(near);
    const TimedLine* best = &lines.front();
    for (const auto& line : lines) {
        const auto distance = std::llabs(line.stamp - target);
        const auto bestDistance = std::llabs(best->stamp - target);
        if (distance < bestDistance || (distance == bestDistance && line.stamp < best->stamp))
            best = &line;
    }
    return best->text;
}

std::string momentStamp(std::int64_t momentMillis)
{
    const std::int64_t millis = std::max<std::int64_t>(momentMillis, 0);
    return fmt::format("{:02d}:{:02d}", millis / 60000, (millis / 1000) % 60);
}

bool hasDistinctRaw(const std::optional<std::string>& raw, const std::string& polished)
{
    return raw && !callRecapBlankTrimmed(*raw).empty() && *raw != polished;
}

std::vector<NoteLine> noteLines(std::string_view notes)
{
    const auto expanded = CallPipeline::CallNotesExpansion::expandedPart(notes);
    const auto trimmedExpansion = expanded ? callRecapBlankTrimmed(*expanded) : std::string();
    const std::string source
        = !trimmedExpansion.empty() ? trimmedExpansion : CallPipeline::CallNotesExpansion::rawNotes(notes);
    std::vector<NoteLine> result;
    for (const auto line : callRecapLines(source)) {
        auto text = callRecapTrimmed(line);
        if (text.empty())
            continue;
        const bool isExpansion = std::string_view(text).starts_with("\u2192");
        result.push_back({ std::move(text), isExpansion });
    }
    return result;
}

std::string copiedText(const std::optional<std::string>& summary, const std::string& transcript)
{
    return summary.value_or("") + "\n\n" + transcript;
}

std::string lensDisplayName(const std::optional<std::string>& lensID, const std::vector<AppCore::CallLens>& lenses)
{
    if (!lensID)
        return "Standard";
    const auto found = std::find_if(
        lenses.begin(), lenses.end(), [&](const AppCore::CallLens& lens) { return lens.id == *lensID; });
    return found == lenses.end() ? "Deleted lens" : found->name;
}

} // namespace CorvelleUI::CallRecap
