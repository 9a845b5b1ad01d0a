#include "CallPipeline/SessionExport.h"

#include <algorithm>
#include <exception>

#include "CallPipeline/TextReading.h"
#include "Support/Text.h"

namespace CallPipeline::SessionExport {

namespace {

using ChannelsKit::RecordingSegment;

bool isBlank(std::string_view text)
{
    return Support::Text::trimmed(text, Support::Text::WhitespaceSet::whitespaceAndNewlines).empty();
}

// "1:05" as 65 seconds, "1:02:05" as 3725; none when a piece is empty or no integer.
std::optional<std::int64_t> clockSeconds(std::string_view text)
{
    std::string value = trimSpacesAndTabs(text);
    std::int64_t seconds = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = value.find(':', start);
        std::string_view piece
            = std::string_view(value).substr(start, colon == std::string::npos ? colon : colon - start);
        auto number = wholeInteger(trimSpacesAndTabs(piece));
        if (!number || __builtin_mul_overflow(seconds, 60, &seconds)
            || __builtin_add_overflow(seconds, *number, &seconds))
            return std::nullopt;
        if (colon == std::string::npos)
            return seconds;
        start = colon + 1;
    }
}

RecordingSegment::Track trackOf(CallSpeaker speaker)
{
    return speaker == CallSpeaker::you ? RecordingSegment::Track::self_ : RecordingSegment::Track::far;
}

} // namespace

std::vector<RecordingSegment> segments(const LiveTranscript& transcript, double startMs)
{
    return segments(transcript.lines(), startMs);
}

std::vector<RecordingSegment> segments(const std::vector<LiveTranscript::Line>& lines, double startMs)
{
    std::vector<RecordingSegment> result;
    double shift = 0;
    for (const auto& line : lines) {
        if (line.isMarker) {
            shift += pausedMs(line.text);
            continue;
        }
        if (isBlank(line.text))
            continue;
        double base = shift + startMs;
        result.push_back({ base + static_cast<double>(line.startMs),
            base + static_cast<double>(std::max(line.lastEndMs, line.startMs)), trackOf(line.speaker), line.text });
    }
    return result;
}

std::vector<RecordingSegment> trackSegments(
    const std::vector<SpokenSegment>& you, const std::vector<SpokenSegment>& them, double startMs)
{
    std::vector<RecordingSegment> result;
    auto add = [&](const std::vector<SpokenSegment>& spoken, RecordingSegment::Track track) {
        for (const auto& segment : spoken) {
            if (isBlank(segment.text))
                continue;
            result.push_back({ startMs + segment.start * 1000, startMs + std::max(segment.end, segment.start) * 1000,
                track, segment.text });
        }
    };
    add(you, RecordingSegment::Track::self_);
    add(them, RecordingSegment::Track::far);
    return result;
}

double pausedMs(std::string_view marker)
{
    std::size_t found = marker.find("paused");
    if (found == std::string_view::npos)
        return 0;
    std::string_view rest = marker.substr(found + 6);
    rest = rest.substr(0, rest.find(']'));
    constexpr std::string_view dash = "\u2013";
    std::size_t first = rest.find(dash);
    if (first == std::string_view::npos || rest.find(dash, first + dash.size()) != std::string_view::npos)
        return 0;
    auto from = clockSeconds(rest.substr(0, first));
    auto to = clockSeconds(rest.substr(first + dash.size()));
    if (!from || !to || *to < *from)
        return 0;
    return static_cast<double>(*to - *from) * 1000;
}

Contribution contribution(std::vector<RecordingSegment> segments, const ServerClock& serverClock,
    const LocalClock& localClock, std::stop_token stop)
{
    Contribution result { std::move(segments), std::nullopt, true };
    if (!serverClock)
        return result;
    double before = localClock();
    double server = 0;
    try {
        server = serverClock(stop);
    } catch (const std::exception&) {
        return result;
    }
    double after = localClock();
    result.clockOffsetMs = server - before - std::max(after - before, 0.0) / 2;
    result.timingApprox = false;
    return result;
}

ChannelsKit::WeaveContribution weaveContribution(
    const Contribution& contribution, std::string recordingID, std::string memberID, std::string displayName)
{
    return { std::move(recordingID), std::move(memberID), std::move(displayName), contribution.segments,
        contribution.clockOffsetMs, contribution.timingApprox };
}

} // namespace CallPipeline::SessionExport
