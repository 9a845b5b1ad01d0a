#include "ChannelsKit/CallWeave.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "ChannelsKit/CallWeavePrivate.h"

namespace ChannelsKit::CallWeave {

namespace detail {

using Track = RecordingSegment::Track;

std::vector<WeaveContribution> normalized(const std::vector<WeaveContribution>& contributions)
{
    std::vector<WeaveContribution> sorted = contributions;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const WeaveContribution& a, const WeaveContribution& b) { return a.recordingID < b.recordingID; });
    sorted.erase(
        std::unique(sorted.begin(), sorted.end(),
            [](const WeaveContribution& a, const WeaveContribution& b) { return a.recordingID == b.recordingID; }),
        sorted.end());
    return sorted;
}

std::vector<WeaveContribution> bounded(std::vector<WeaveContribution> normalizedContributions)
{
    std::size_t room = segmentsPerWeave;
    for (WeaveContribution& contribution : normalizedContributions) {
        std::vector<RecordingSegment>& segments = contribution.segments;
        segments.resize(std::min({ segments.size(), segmentsPerSide, room }));
        room -= segments.size();
        for (RecordingSegment& segment : segments) {
            // NaN passes std::clamp unchanged, and stays out of every pair test.
            segment.t0 = std::clamp(segment.t0, -segmentTimeLimitMs, segmentTimeLimitMs);
            segment.t1 = std::clamp(segment.t1, -segmentTimeLimitMs, segmentTimeLimitMs);
            if (segment.t1 - segment.t0 > longestSegmentMs)
                segment.t1 = segment.t0 + longestSegmentMs;
        }
    }
    return normalizedContributions;
}

namespace {

std::string hex(std::uint64_t value)
{
    char buffer[17];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    return std::string(buffer, end);
}

} // namespace

std::string hexBits(double value)
{
    return hex(std::bit_cast<std::uint64_t>(value));
}

std::string hashLine(const WeaveContribution& contribution)
{
    std::string line = contribution.recordingID + "|" + contribution.memberID + "|"
        + (contribution.clockOffsetMs ? hexBits(*contribution.clockOffsetMs) : std::string("nil")) + "|"
        + (contribution.timingApprox ? "1" : "0") + "|";
    for (std::size_t i = 0; i < contribution.segments.size(); ++i) {
        const RecordingSegment& segment = contribution.segments[i];
        if (i > 0)
            line += '~';
        line += hexBits(segment.t0) + "," + hexBits(segment.t1) + "," + std::string(toString(segment.track)) + ","
            + segment.text;
    }
    return line;
}

std::string fnv1aHex(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hex(hash);
}

std::string hashInputs(const std::vector<WeaveContribution>& normalizedContributions)
{
    std::string text;
    for (std::size_t i = 0; i < normalizedContributions.size(); ++i) {
        if (i > 0)
            text += ';';
        text += hashLine(normalizedContributions[i]);
    }
    return fnv1aHex(text);
}

namespace {

std::vector<WovenLine> weaveSubset(const std::vector<WeaveContribution>& contributions,
    const std::vector<std::string>& participants, const std::map<std::string, std::string>& memberNames)
{
    Alignment alignment = align(contributions);
    Duplicates duplicates = findDuplicates(alignment.segments);
    return assemble(contributions, alignment, duplicates, participants, memberNames);
}

// The room's recording when members recorded in one room, with the room (indices into the
// contributions): every recording that mostly duplicates another, and every recording with a self
// segment linked to one of those. A remote member's side stays out of the room.
std::optional<std::pair<std::size_t, std::vector<bool>>> inPersonRecording(
    const std::vector<WeaveContribution>& contributions, const Alignment& alignment, const Duplicates& duplicates)
{
    std::size_t count = contributions.size();
    std::vector<std::size_t> total(count, 0);
    std::vector<std::size_t> dup(count, 0);
    for (std::size_t i = 0; i < alignment.segments.size(); ++i) {
        const WSeg& seg = alignment.segments[i];
        if (seg.track != Track::self_)
            continue;
        ++total[seg.contribution];
        if (duplicates.keys.contains(i))
            ++dup[seg.contribution];
    }
    if (std::count_if(total.begin(), total.end(), [](std::size_t n) { return n > 0; }) < 2)
        return std::nullopt;
    std::vector<bool> room(count, false);
    bool any = false;
    for (std::size_t c = 0; c < count; ++c)
        if (dup[c] >= 4 && double(dup[c]) / double(total[c]) >= 0.5)
            room[c] = any = true;
    if (!any)
        return std::nullopt;
    std::vector<bool> core = room;
    for (const auto& [from, linked] : duplicates.links)
        if (core[alignment.segments[from].contribution])
            for (std::size_t to : linked)
                room[alignment.segments[to].contribution] = true;

    std::vector<double> speech(count, 0);
    for (const WSeg& seg : alignment.segments) {
        double length = seg.a1 - seg.a0;
        if (std::isfinite(length) && length > 0)
            speech[seg.contribution] += length;
    }
    std::optional<std::size_t> recorder;
    for (std::size_t c = 0; c < count; ++c)
        if (room[c] && (!recorder || totalLess(speech[*recorder], speech[c])))
            recorder = c;
    return std::pair { *recorder, room };
}

} // namespace

} // namespace detail

WovenTranscript weave(const std::vector<WeaveContribution>& contributions, const std::vector<std::string>& participants,
    const std::map<std::string, std::string>& memberNames)
{
    using namespace detail;
    WovenTranscript result;
    std::vector<WeaveContribution> list = normalized(contributions);
    result.inputsHash = hashInputs(list);
    if (list.empty())
        return result;
    list = bounded(std::move(list));
    Alignment alignment = align(list);
    Duplicates duplicates = findDuplicates(alignment.segments);
    std::optional<std::pair<std::size_t, std::vector<bool>>> inPerson;
    if (list.size() >= 2)
        inPerson = inPersonRecording(list, alignment, duplicates);
    if (inPerson) {
        auto [recorder, room] = *inPerson;
        std::vector<WeaveContribution> subset;
        for (std::size_t c = 0; c < list.size(); ++c)
            if (c == recorder || !room[c])
                subset.push_back(list[c]);
        result.lines = weaveSubset(subset, participants, memberNames);
        result.mode = { WeaveMode::Kind::inPerson, list[recorder].memberID };
    } else {
        result.lines = assemble(list, alignment, duplicates, participants, memberNames);
        result.mode = { list.size() == 1 ? WeaveMode::Kind::solo : WeaveMode::Kind::multi, {} };
    }
    for (const WovenLine& line : result.lines)
        if (std::find(result.speakers.begin(), result.speakers.end(), line.speakerLabel) == result.speakers.end())
            result.speakers.push_back(line.speakerLabel);
    return result;
}

} // namespace ChannelsKit::CallWeave
