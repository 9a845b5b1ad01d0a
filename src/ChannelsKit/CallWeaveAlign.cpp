#include <algorithm>
#include <cmath>
#include <compare>
#include <unordered_map>

#include "ChannelsKit/CallWeavePrivate.h"
#include "Support/Text.h"

namespace ChannelsKit::CallWeave::detail {

namespace Text = Support::Text;
using Track = RecordingSegment::Track;

std::vector<std::string> tokens(std::string_view text)
{
    std::string lower = Text::lowercased(text);
    std::vector<std::size_t> bounds = Text::graphemeBoundaries(lower);
    std::vector<std::string> out;
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        std::optional<char32_t> first
            = Text::firstCodePoint(std::string_view(lower).substr(bounds[i], bounds[i + 1] - bounds[i]));
        bool word = first && (Text::isLetter(*first) || Text::isNumber(*first));
        if (word && !inRun) {
            runStart = bounds[i];
            inRun = true;
        } else if (!word && inRun) {
            out.push_back(lower.substr(runStart, bounds[i] - runStart));
            inRun = false;
        }
    }
    if (inRun)
        out.push_back(lower.substr(runStart));
    return out;
}

double overlapScore(const TokenBag& a, std::size_t aLength, const TokenBag& b, std::size_t bLength)
{
    if (aLength == 0 || bLength == 0)
        return 0;
    std::size_t overlap = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (i->first < j->first)
            ++i;
        else if (j->first < i->first)
            ++j;
        else {
            overlap += std::min(i->second, j->second);
            ++i;
            ++j;
        }
    }
    return double(overlap) / double(std::min(aLength, bLength));
}

double overlapScore(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::map<std::string, std::uint32_t> numbers;
    auto bag = [&](const std::vector<std::string>& list) {
        std::map<std::uint32_t, std::uint32_t> counts;
        for (const std::string& token : list)
            ++counts[numbers.try_emplace(token, std::uint32_t(numbers.size())).first->second];
        return TokenBag(counts.begin(), counts.end());
    };
    TokenBag bagA = bag(a);
    TokenBag bagB = bag(b);
    return overlapScore(bagA, a.size(), bagB, b.size());
}

bool totalLess(double a, double b)
{
    return std::strong_order(a, b) < 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end(), totalLess);
    std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

std::int64_t wholeMs(double ms)
{
    if (!std::isfinite(ms))
        return 0;
    return static_cast<std::int64_t>(std::clamp(ms, -turnTimeLimitMs, turnTimeLimitMs));
}

bool near(double a0, double a1, double b0, double b1)
{
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(b0) || !std::isfinite(b1))
        return false;
    double gap = std::min(a1, b1) - std::max(a0, b0);
    return std::isfinite(gap) && gap >= -largestGapMs;
}

namespace {

struct AMatch {
    std::size_t farRec;
    double farStart;
    std::size_t selfRec;
    double selfStart;
};

} // namespace

bool alike(const WSeg& a, const WSeg& b)
{
    return a.tokenCount >= minimumTokens && b.tokenCount >= minimumTokens
        && overlapScore(a.bag, a.tokenCount, b.bag, b.tokenCount) >= minimumOverlap;
}

Alignment align(const std::vector<WeaveContribution>& contributions)
{
    Alignment result;
    std::unordered_map<std::string, std::uint32_t> numbers;
    std::size_t total = 0;
    for (const WeaveContribution& contribution : contributions)
        total += contribution.segments.size();
    result.segments.reserve(total);
    for (std::size_t c = 0; c < contributions.size(); ++c) {
        const WeaveContribution& contribution = contributions[c];
        double offset = contribution.clockOffsetMs.value_or(0);
        for (std::size_t s = 0; s < contribution.segments.size(); ++s) {
            const RecordingSegment& segment = contribution.segments[s];
            WSeg seg;
            seg.recordingID = contribution.recordingID;
            seg.memberID = contribution.memberID;
            seg.track = segment.track;
            seg.coarse0 = offset + segment.t0;
            seg.coarse1 = offset + segment.t1;
            seg.a0 = seg.coarse0;
            seg.a1 = seg.coarse1;
            seg.text = segment.text;
            std::vector<std::string> list = tokens(segment.text);
            std::map<std::uint32_t, std::uint32_t> counts;
            for (const std::string& token : list)
                ++counts[numbers.try_emplace(token, std::uint32_t(numbers.size())).first->second];
            seg.bag.assign(counts.begin(), counts.end());
            seg.tokenCount = list.size();
            seg.key = contribution.recordingID + "#" + std::to_string(s);
            seg.contribution = c;
            result.segments.push_back(std::move(seg));
        }
    }

    // Cross matching: each far segment against the self segments of other recordings whose coarse
    // start lies within the wider window, the nearest `candidatesPerSegment` at most; the pair's
    // own window is tested after.
    std::vector<std::size_t> selfByStart;
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
        const WSeg& seg = result.segments[i];
        if (seg.track == Track::self_ && std::isfinite(seg.coarse0) && seg.tokenCount >= minimumTokens)
            selfByStart.push_back(i);
    }
    std::stable_sort(selfByStart.begin(), selfByStart.end(),
        [&](std::size_t a, std::size_t b) { return result.segments[a].coarse0 < result.segments[b].coarse0; });
    std::vector<AMatch> matches;
    for (const WSeg& f : result.segments) {
        if (f.track != Track::far || !std::isfinite(f.coarse0) || f.tokenCount < minimumTokens)
            continue;
        // The candidates nearest in start first, outward both ways, until the window is passed.
        auto startOf = [&](auto it) { return result.segments[*it].coarse0; };
        auto below = std::lower_bound(selfByStart.begin(), selfByStart.end(), f.coarse0,
            [&](std::size_t index, double value) { return result.segments[index].coarse0 < value; });
        auto above = below;
        bool fMissing = !contributions[f.contribution].clockOffsetMs.has_value();
        for (std::size_t examined = 0; examined < candidatesPerSegment; ++examined) {
            if (below == selfByStart.begin() && above == selfByStart.end())
                break;
            bool takeBelow = above == selfByStart.end()
                || (below != selfByStart.begin() && f.coarse0 - startOf(below - 1) <= startOf(above) - f.coarse0);
            const WSeg& s = result.segments[takeBelow ? *--below : *above++];
            double difference = s.coarse0 - f.coarse0;
            if (!(std::abs(difference) <= matchWindowMissingMs))
                break;
            if (s.contribution == f.contribution)
                continue;
            double window = fMissing || !contributions[s.contribution].clockOffsetMs.has_value() ? matchWindowMissingMs
                                                                                                 : matchWindowKnownMs;
            if (std::abs(difference) > window)
                continue;
            if (!alike(f, s))
                continue;
            matches.push_back({ f.contribution, f.coarse0, s.contribution, s.coarse0 });
        }
    }

    std::vector<std::size_t> matchCount(contributions.size(), 0);
    for (const AMatch& match : matches) {
        ++matchCount[match.farRec];
        ++matchCount[match.selfRec];
    }
    // Contributions are sorted by recording id, so the first with the most matches is the anchor.
    std::size_t anchor = 0;
    for (std::size_t c = 1; c < contributions.size(); ++c)
        if (matchCount[c] > matchCount[anchor])
            anchor = c;

    std::vector<std::optional<double>> shift(contributions.size());
    std::vector<std::size_t> offsetCount(contributions.size(), 0);
    if (!contributions.empty())
        shift[anchor] = 0.0;
    // Rings: each round shifts the recordings matched with those shifted in earlier rounds.
    for (bool shiftedAny = true; shiftedAny;) {
        shiftedAny = false;
        std::vector<std::vector<double>> offsets(contributions.size());
        for (const AMatch& match : matches) {
            if (shift[match.farRec] && !shift[match.selfRec])
                offsets[match.selfRec].push_back(match.farStart - match.selfStart + *shift[match.farRec]);
            else if (shift[match.selfRec] && !shift[match.farRec])
                offsets[match.farRec].push_back(match.selfStart - match.farStart + *shift[match.selfRec]);
        }
        for (std::size_t c = 0; c < contributions.size(); ++c) {
            if (offsets[c].empty())
                continue;
            offsetCount[c] = offsets[c].size();
            shift[c] = median(std::move(offsets[c]));
            shiftedAny = true;
        }
    }

    for (WSeg& seg : result.segments) {
        double by = shift[seg.contribution].value_or(0);
        seg.a0 = seg.coarse0 + by;
        seg.a1 = seg.coarse1 + by;
    }
    for (std::size_t c = 0; c < contributions.size(); ++c) {
        const std::string& id = contributions[c].recordingID;
        result.approxByRecording[id] = c != anchor && contributions[c].timingApprox && offsetCount[c] < offsetsToTrust;
        result.shiftByRecording[id] = shift[c].value_or(0);
    }
    return result;
}

Duplicates findDuplicates(const std::vector<WSeg>& segments)
{
    Duplicates result;
    std::vector<std::size_t> byStart;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const WSeg& seg = segments[i];
        if (seg.track == Track::self_ && seg.tokenCount >= minimumTokens && std::isfinite(seg.a0)
            && std::isfinite(seg.a1))
            byStart.push_back(i);
    }
    std::stable_sort(
        byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) { return segments[a].a0 < segments[b].a0; });
    for (std::size_t x = 0; x < byStart.size(); ++x) {
        const WSeg& a = segments[byStart[x]];
        double stop = a.a1 + largestGapMs;
        std::size_t last = std::min(byStart.size(), x + 1 + candidatesPerSegment);
        for (std::size_t y = x + 1; y < last; ++y) {
            const WSeg& b = segments[byStart[y]];
            if (b.a0 > stop)
                break;
            if (a.contribution == b.contribution || !alike(a, b) || !near(a.a0, a.a1, b.a0, b.a1))
                continue;
            result.links[byStart[x]].push_back(byStart[y]);
            result.links[byStart[y]].push_back(byStart[x]);
            result.keys.insert(byStart[x]);
            result.keys.insert(byStart[y]);
        }
    }
    for (auto& [key, linked] : result.links)
        std::sort(linked.begin(), linked.end());
    return result;
}

} // namespace ChannelsKit::CallWeave::detail
