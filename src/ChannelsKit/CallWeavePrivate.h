#pragma once

// The weave's private steps, shared by its three sources and read by its tests.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/CallWeave.h"

namespace ChannelsKit::CallWeave::detail {

inline constexpr double matchWindowKnownMs = 2000;
inline constexpr double matchWindowMissingMs = 20000;
inline constexpr std::size_t minimumTokens = 3;
inline constexpr double minimumOverlap = 0.6;
inline constexpr double largestGapMs = 500;
inline constexpr std::size_t offsetsToTrust = 3;
inline constexpr std::size_t labelFallbackLength = 8;
inline constexpr double turnTimeLimitMs = 9e15;

// What other members' rows may bring to one weave. A side keeps its first 20 000 segments (a
// two-hour call at one utterance every 0.4 s) and a weave its first 40 000 in recording order;
// a segment's times lie within a week of its recording's start, and it lasts at most a minute
// (its end is moved back to that). Each pair test looks at the 64 candidates nearest in time
// to a segment at most, far more than the voices of a call ever stack up, so a weave costs about
// n log n of its segments, with n × 64 pair tests at most.
inline constexpr std::size_t segmentsPerSide = 20000;
inline constexpr std::size_t segmentsPerWeave = 40000;
inline constexpr double segmentTimeLimitMs = 7 * 24 * 3600e3;
inline constexpr double longestSegmentMs = 60e3;
inline constexpr std::size_t candidatesPerSegment = 64;

// The normalised contributions within the bounds above; non-finite times are kept as they are.
std::vector<WeaveContribution> bounded(std::vector<WeaveContribution> normalizedContributions);

// Lower-cased (root, full mapping), then cut into maximal runs of user-perceived characters whose
// first code point is a letter or a number.
std::vector<std::string> tokens(std::string_view text);

// A token list as a multiset: token numbers (of one weave's interning) ascending, with counts.
using TokenBag = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
// The shared minimum count over the smaller list's length; 0 when either is empty.
double overlapScore(const TokenBag& a, std::size_t aLength, const TokenBag& b, std::size_t bLength);
double overlapScore(const std::vector<std::string>& a, const std::vector<std::string>& b);

// A total order on doubles (IEEE totalOrder), so NaN and signed zeros sort deterministically.
bool totalLess(double a, double b);
// The middle value under `totalLess` (the mean of the two middle ones for an even count); 0 when empty.
double median(std::vector<double> values);

// Whole ms for the turn rule: limited to ±9e15 and truncated; NaN and infinities give 0.
std::int64_t wholeMs(double ms);

// Whether two aligned intervals overlap or lie at most 500 ms apart; never for non-finite times.
bool near(double a0, double a1, double b0, double b1);

std::vector<WeaveContribution> normalized(const std::vector<WeaveContribution>& contributions);
std::string hexBits(double value);
std::string hashLine(const WeaveContribution& contribution);
std::string fnv1aHex(std::string_view text);
std::string hashInputs(const std::vector<WeaveContribution>& normalizedContributions);

struct WSeg {
    std::string recordingID;
    std::string memberID;
    RecordingSegment::Track track = RecordingSegment::Track::self_;
    double coarse0 = 0;
    double coarse1 = 0;
    double a0 = 0;
    double a1 = 0;
    std::string text;
    TokenBag bag;
    std::size_t tokenCount = 0;
    std::string key;
    // Index of its contribution in the weave's normalised list.
    std::size_t contribution = 0;
};

// At least three tokens each, sharing at least 0.6 of the shorter list.
bool alike(const WSeg& a, const WSeg& b);

struct Alignment {
    std::vector<WSeg> segments;
    std::map<std::string, bool> approxByRecording;
    std::map<std::string, double> shiftByRecording;
};

// Aligns every recording's segments by their cross-recording matches, in rings outward from the
// anchor: a recording matched only with an already shifted one takes that one's clock too.
Alignment align(const std::vector<WeaveContribution>& contributions);

struct Duplicates {
    // Keyed by segment index into the weave segments; each list ascending.
    std::map<std::size_t, std::vector<std::size_t>> links;
    std::set<std::size_t> keys;
};

// Links self segments of different recordings that say the same words at the same time, each
// tested against the `candidatesPerSegment` next ones in start order at most.
Duplicates findDuplicates(const std::vector<WSeg>& segments);

// The lines of the given contributions from their alignment and duplicate links.
std::vector<WovenLine> assemble(const std::vector<WeaveContribution>& contributions, const Alignment& alignment,
    const Duplicates& duplicates, const std::vector<std::string>& participants,
    const std::map<std::string, std::string>& memberNames);

std::string label(const std::string& memberID, const std::map<std::string, std::string>& nameByMember,
    const std::map<std::string, std::string>& memberNames);

} // namespace ChannelsKit::CallWeave::detail
