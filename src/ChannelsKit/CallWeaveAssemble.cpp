#include <algorithm>
#include <cmath>
#include <numeric>

#include "AppCore/TurnRules.h"
#include "ChannelsKit/CallWeavePrivate.h"
#include "Support/Text.h"

namespace ChannelsKit::CallWeave::detail {

namespace Text = Support::Text;
namespace TurnRules = AppCore::TurnRules;
using Track = RecordingSegment::Track;

std::string label(const std::string& memberID, const std::map<std::string, std::string>& nameByMember,
    const std::map<std::string, std::string>& memberNames)
{
    if (auto found = memberNames.find(memberID); found != memberNames.end() && !found->second.empty())
        return found->second;
    if (auto found = nameByMember.find(memberID); found != nameByMember.end() && !found->second.empty())
        return found->second.substr(0, found->second.find('@'));
    return Text::graphemeSlice(memberID, 0, labelFallbackLength);
}

namespace {

struct Span {
    std::optional<std::string> speakerID;
    std::string label;
    double a0 = 0;
    double a1 = 0;
    std::string text;
    bool echoSuspect = false;
    bool approx = false;
    std::string recordingID;

    const std::string& speakerKey() const { return speakerID ? *speakerID : label; }
};

// Groups of linked segments (by index), each sorted by key, in the order of their smallest keys.
std::vector<std::vector<std::size_t>> components(const std::vector<std::size_t>& members,
    const std::map<std::size_t, std::vector<std::size_t>>& links, const std::vector<WSeg>& segments)
{
    std::map<std::size_t, std::size_t> parent;
    for (std::size_t m : members)
        parent[m] = m;
    auto find = [&](std::size_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (std::size_t m : members)
        if (auto found = links.find(m); found != links.end())
            for (std::size_t other : found->second)
                if (parent.contains(other))
                    parent[find(m)] = find(other);
    std::map<std::size_t, std::vector<std::size_t>> byRoot;
    for (std::size_t m : members)
        byRoot[find(m)].push_back(m);
    auto keyLess = [&](std::size_t a, std::size_t b) { return segments[a].key < segments[b].key; };
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [root, group] : byRoot) {
        std::sort(group.begin(), group.end(), keyLess);
        groups.push_back(std::move(group));
    }
    std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return keyLess(a[0], b[0]); });
    return groups;
}

// Settles a group greedily: the representative of what is left stays, and so do all but the
// segments linked directly to it, until nothing is left. Every dropped segment thus repeats a kept
// one, and a chain A1 ~ B1 ~ A2 keeps A's two sayings. Returns the kept ones in the order kept.
std::vector<std::size_t> collapse(const std::vector<std::size_t>& group,
    const std::map<std::size_t, std::vector<std::size_t>>& links, const std::vector<WSeg>& segments,
    std::map<std::size_t, std::size_t>& lengthCache)
{
    auto length = [&](std::size_t i) {
        auto [it, inserted] = lengthCache.try_emplace(i, 0);
        if (inserted)
            it->second = Text::graphemeCount(segments[i].text);
        return it->second;
    };
    auto representativeLess = [&](std::size_t a, std::size_t b) {
        if (length(a) != length(b))
            return length(a) > length(b);
        if (segments[a].recordingID != segments[b].recordingID)
            return segments[a].recordingID < segments[b].recordingID;
        return segments[a].key < segments[b].key;
    };
    std::vector<std::size_t> order = group;
    std::sort(order.begin(), order.end(), representativeLess);
    std::set<std::size_t> settled;
    std::vector<std::size_t> kept;
    for (std::size_t candidate : order) {
        if (settled.contains(candidate))
            continue;
        settled.insert(candidate);
        kept.push_back(candidate);
        if (auto found = links.find(candidate); found != links.end())
            for (std::size_t other : found->second)
                settled.insert(other);
    }
    return kept;
}

std::vector<WovenLine> buildLines(std::vector<Span> spans)
{
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        if (auto order = std::strong_order(a.a0, b.a0); order != 0)
            return order < 0;
        if (a.speakerKey() != b.speakerKey())
            return a.speakerKey() < b.speakerKey();
        return a.recordingID < b.recordingID;
    });
    std::vector<WovenLine> lines;
    struct Open {
        std::string key;
        WovenLine line;
        double end = 0;
        TurnRules::RunningSummary summary;
    };
    std::optional<Open> open;
    for (const Span& span : spans) {
        std::string text = Text::trimmed(span.text);
        if (open && open->key == span.speakerKey()
            && TurnRules::shouldJoin(open->summary.current(), wholeMs(open->end), text, wholeMs(span.a0))) {
            if (!text.empty()) {
                std::size_t before = open->line.text.size();
                if (!open->line.text.empty())
                    open->line.text += ' ';
                open->line.text += text;
                open->summary.append(open->line.text, open->line.text.size() - before);
            }
            if (span.a1 > open->end)
                open->end = span.a1;
            open->line.echoSuspect = open->line.echoSuspect || span.echoSuspect;
            open->line.approx = open->line.approx || span.approx;
            continue;
        }
        if (open)
            lines.push_back(std::move(open->line));
        open.emplace();
        open->key = span.speakerKey();
        open->line = WovenLine { span.speakerID, span.label, span.a0, text, span.echoSuspect, span.approx };
        open->end = span.a1;
        if (!text.empty())
            open->summary.append(open->line.text, open->line.text.size());
    }
    if (open)
        lines.push_back(std::move(open->line));
    return lines;
}

bool usable(const WSeg& seg)
{
    return seg.tokenCount >= minimumTokens && std::isfinite(seg.a0) && std::isfinite(seg.a1);
}

// Calls `pair(i, j)` for every pair of `members` (indices into segments) whose aligned intervals
// could be near, by a forward scan in start order over the next `candidatesPerSegment` at most;
// `pair` gets the two in start order.
template <typename Pair>
void nearPairs(std::vector<std::size_t> members, const std::vector<WSeg>& segments, Pair&& pair)
{
    std::stable_sort(
        members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return segments[a].a0 < segments[b].a0; });
    for (std::size_t x = 0; x < members.size(); ++x) {
        const WSeg& a = segments[members[x]];
        double stop = a.a1 + largestGapMs;
        std::size_t last = std::min(members.size(), x + 1 + candidatesPerSegment);
        for (std::size_t y = x + 1; y < last; ++y) {
            if (segments[members[y]].a0 > stop)
                break;
            pair(members[x], members[y]);
        }
    }
}

} // namespace

std::vector<WovenLine> assemble(const std::vector<WeaveContribution>& contributions, const Alignment& alignment,
    const Duplicates& duplicates, const std::vector<std::string>& participants,
    const std::map<std::string, std::string>& memberNames)
{
    const std::vector<WSeg>& segments = alignment.segments;
    std::map<std::string, std::string> nameByMember;
    for (const WeaveContribution& contribution : contributions)
        nameByMember.try_emplace(contribution.memberID, contribution.displayName);

    std::vector<std::size_t> selfList;
    std::vector<std::size_t> farList;
    for (std::size_t i = 0; i < segments.size(); ++i)
        (segments[i].track == Track::self_ ? selfList : farList).push_back(i);

    std::map<std::size_t, std::size_t> lengthCache;
    std::set<std::size_t> dropped;
    for (const auto& group : components(selfList, duplicates.links, segments)) {
        if (group.size() < 2)
            continue;
        std::vector<std::size_t> kept = collapse(group, duplicates.links, segments, lengthCache);
        std::set<std::size_t> keptSet(kept.begin(), kept.end());
        for (std::size_t i : group)
            if (!keptSet.contains(i))
                dropped.insert(i);
    }
    std::vector<std::size_t> keptSelf;
    for (std::size_t i : selfList)
        if (!dropped.contains(i))
            keptSelf.push_back(i);

    // Far copies of a contributor's words go; what is left are the guests.
    std::vector<std::size_t> candidates;
    for (std::size_t i : keptSelf)
        if (usable(segments[i]))
            candidates.push_back(i);
    for (std::size_t i : farList)
        if (usable(segments[i]))
            candidates.push_back(i);
    std::set<std::size_t> removedFar;
    nearPairs(candidates, segments, [&](std::size_t x, std::size_t y) {
        const WSeg& a = segments[x];
        const WSeg& b = segments[y];
        if (a.track == b.track || a.contribution == b.contribution)
            return;
        std::size_t far = a.track == Track::far ? x : y;
        if (removedFar.contains(far))
            return;
        if (alike(a, b) && near(a.a0, a.a1, b.a0, b.a1))
            removedFar.insert(far);
    });
    std::vector<std::size_t> remainingFar;
    for (std::size_t i : farList)
        if (!removedFar.contains(i))
            remainingFar.push_back(i);

    // One guest utterance heard on several far tracks: linked only across recordings, since two
    // alike segments of one track are two things said.
    std::map<std::size_t, std::vector<std::size_t>> farLinks;
    std::vector<std::size_t> farCandidates;
    for (std::size_t i : remainingFar)
        if (usable(segments[i]))
            farCandidates.push_back(i);
    nearPairs(farCandidates, segments, [&](std::size_t x, std::size_t y) {
        const WSeg& a = segments[x];
        const WSeg& b = segments[y];
        if (a.contribution == b.contribution || !alike(a, b) || !near(a.a0, a.a1, b.a0, b.a1))
            return;
        farLinks[x].push_back(y);
        farLinks[y].push_back(x);
    });
    for (auto& [key, linked] : farLinks)
        std::sort(linked.begin(), linked.end());

    std::vector<std::string> absent;
    for (const std::string& participant : participants) {
        bool contributed = std::any_of(contributions.begin(), contributions.end(),
            [&](const WeaveContribution& c) { return c.memberID == participant; });
        if (!contributed && std::find(absent.begin(), absent.end(), participant) == absent.end())
            absent.push_back(participant);
    }
    std::string guestLabel = absent.size() == 1 ? "likely: " + label(absent[0], nameByMember, memberNames) : "Guest";

    auto approxOf = [&](const WSeg& seg) {
        auto found = alignment.approxByRecording.find(seg.recordingID);
        return found != alignment.approxByRecording.end() && found->second;
    };
    std::vector<Span> spans;
    spans.reserve(keptSelf.size() + remainingFar.size());
    for (std::size_t i : keptSelf) {
        const WSeg& seg = segments[i];
        spans.push_back({ seg.memberID, label(seg.memberID, nameByMember, memberNames), seg.a0, seg.a1, seg.text,
            duplicates.keys.contains(i), approxOf(seg), seg.recordingID });
    }
    for (const auto& group : components(remainingFar, farLinks, segments))
        for (std::size_t i : collapse(group, farLinks, segments, lengthCache)) {
            const WSeg& seg = segments[i];
            spans.push_back(
                { std::nullopt, guestLabel, seg.a0, seg.a1, seg.text, false, approxOf(seg), seg.recordingID });
        }
    return buildLines(std::move(spans));
}

} // namespace ChannelsKit::CallWeave::detail
