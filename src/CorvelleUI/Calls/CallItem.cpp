#include "CorvelleUI/Calls/CallItem.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

using Support::Text::WhitespaceSet;

// The text's lines, cut at "\n", "\r\n" and "\r"; empty lines kept.
std::vector<std::string_view> callItemLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r')
            continue;
        lines.push_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string callItemTrimmed(std::string_view text)
{
    return Support::Text::trimmed(text, WhitespaceSet::spacesAndTabs);
}

// Drops the spaces, hyphens, em dashes and colons that may sit between "TL;DR" and its line.
std::string_view callItemWithoutLeadIn(std::string_view text)
{
    static constexpr std::string_view emDash = "\xE2\x80\x94";
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '-' || text.front() == ':')
            text.remove_prefix(1);
        else if (text.starts_with(emDash))
            text.remove_prefix(emDash.size());
        else
            break;
    }
    return text;
}

// Rounds half away from zero, as the labels count.
double callItemRounded(double value)
{
    return std::round(value);
}

} // namespace

bool CallItem::hasNotes() const
{
    return notes && !Support::Text::trimmed(*notes, WhitespaceSet::whitespaceAndNewlines).empty();
}

namespace CallItems {

std::string durationLabel(double seconds)
{
    if (!std::isfinite(seconds))
        return "0s";
    if (seconds < 60)
        return fmt::format("{}s", static_cast<long long>(callItemRounded(seconds)));
    const double minutes = callItemRounded(seconds / 60);
    if (minutes > 1e15)
        return "0s";
    return fmt::format("{} min", static_cast<long long>(minutes));
}

std::optional<std::string> tldrLine(const std::string& summary)
{
    const auto lines = callItemLines(summary);
    std::size_t first = 0;
    while (first < lines.size() && callItemTrimmed(lines[first]).empty())
        ++first;
    if (first == lines.size())
        return std::nullopt;
    const std::string line = callItemTrimmed(lines[first]);
    static constexpr std::string_view marker = "TL;DR";
    if (!std::string_view(line).starts_with(marker))
        return std::nullopt;
    std::string rest = callItemTrimmed(callItemWithoutLeadIn(std::string_view(line).substr(marker.size())));
    if (!rest.empty())
        return rest;
    for (std::size_t next = first + 1; next < lines.size(); ++next) {
        std::string candidate = callItemTrimmed(lines[next]);
        if (!candidate.empty())
            return candidate;
    }
    return std::nullopt;
}

std::string preview(const std::optional<std::string>& summary, const std::string& transcript, bool hasAudio)
{
    if (summary) {
        if (auto line = tldrLine(*summary))
            return *line;
    }
    for (const auto piece : callItemLines(transcript)) {
        if (piece.empty())
            continue;
        std::string first = callItemTrimmed(piece);
        if (!first.empty())
            return first;
        break;
    }
    return hasAudio ? processing : noSpeech;
}

bool needsProcessing(const AppCore::Recording& recording)
{
    return recording.kind == AppCore::Recording::Kind::call && recording.audioRef.has_value()
        && !recording.summary.has_value();
}

CallItem make(const AppCore::Recording& recording, Support::Date now, const Support::Calendar& calendar,
    const std::optional<std::string>& liveCallID)
{
    CallItem item;
    item.id = recording.id;
    item.title = recording.title && !recording.title->empty() ? *recording.title : untitledCall;
    item.createdAt = recording.createdAt;
    item.dateLabel = DisplayFormatting::relativeTimeLabel(recording.createdAt, now, calendar);
    item.durationLabel = durationLabel(recording.durationSeconds);
    item.tldrPreview = preview(recording.summary, recording.transcript, recording.audioRef.has_value());
    item.summary = recording.summary;
    item.transcript = recording.transcript;
    item.rawTranscript = recording.rawTranscript;
    item.notes = recording.notes;
    item.lensID = recording.lensID;
    item.highlights = recording.highlights;
    item.liveNotes = recording.liveNotes;
    item.needsRetry = needsProcessing(recording);
    item.isLive = liveCallID && *liveCallID == recording.id;
    return item;
}

} // namespace CallItems

} // namespace CorvelleUI
