// The call weave on contributions the input chooses, as shared rows bring them: extreme and
// non-finite times and offsets, duplicate recording ids, empty and very long texts, and one
// saying repeated hundreds of times. It never crashes or hangs, lines come out in start order, a
// permutation weaves the same transcript, and the fingerprint ignores display names.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ChannelsKit/CallWeave.h"
#include "FuzzCheck.h"

namespace {

using namespace ChannelsKit;

double time(Fuzz::Reader& input)
{
    static const double special[] = { 0, -0.0, 1, 499, 500, 501, 1999, 2000, 2001, 20000, 1e15, 9e15, 1e308, -1e308,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max() };
    std::uint8_t choice = input.byte();
    if (choice < 64)
        return special[choice % std::size(special)];
    if (choice < 128) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | input.byte();
        return std::bit_cast<double>(bits);
    }
    // A plausible time: a few seconds' steps, so segments meet each other.
    return double(input.byte()) * 250 + double(choice) * 40;
}

std::string text(Fuzz::Reader& input)
{
    static const char* words[]
        = { "we", "need", "the", "report", "by", "friday", "slides", "ok", "e\xCC\x81t\xC3\xA9", "2" };
    std::uint8_t kind = input.byte();
    if (kind < 32)
        return std::string(input.piece(64));
    if (kind < 40)
        return std::string(std::size_t(input.byte()) * 40, 'a') + " b c";
    if (kind < 44)
        return "";
    std::string out;
    for (int n = kind % 9; n > 0; --n)
        out += std::string(words[input.byte() % std::size(words)]) + " ";
    return out;
}

std::vector<WeaveContribution> contributions(Fuzz::Reader& input)
{
    std::vector<WeaveContribution> out;
    int count = input.byte() % 5;
    for (int c = 0; c < count; ++c) {
        WeaveContribution side;
        side.recordingID = "r" + std::to_string(input.byte() % 4);
        side.memberID = "m" + std::to_string(input.byte() % 4);
        side.displayName = std::string(input.piece(8));
        std::uint8_t offset = input.byte();
        if (offset % 3)
            side.clockOffsetMs = time(input);
        side.timingApprox = offset & 0x80;
        int segments = input.byte() % 24;
        for (int s = 0; s < segments && !input.empty(); ++s) {
            RecordingSegment segment;
            segment.t0 = time(input);
            segment.t1 = input.byte() % 4 ? segment.t0 + double(input.byte()) * 20 : time(input);
            segment.track = input.byte() % 2 ? RecordingSegment::Track::self_ : RecordingSegment::Track::far;
            segment.text = text(input);
            side.segments.push_back(std::move(segment));
        }
        // One saying repeated past the weave's candidate bound: stacked or long matching segments,
        // as a hostile member's row brings them.
        if (!side.segments.empty() && input.byte() >= 240) {
            const RecordingSegment copy = side.segments.back();
            for (int n = 64 + input.byte(); n > 0; --n)
                side.segments.push_back(copy);
        }
        out.push_back(std::move(side));
    }
    return out;
}

bool sameStart(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Reader input(Fuzz::bytes(data, size));
    std::vector<WeaveContribution> sides = contributions(input);
    std::vector<std::string> participants { "m0", "m1", "m5" };
    std::map<std::string, std::string> names { { "m1", "Bea" } };
    WovenTranscript woven = CallWeave::weave(sides, participants, names);

    for (std::size_t i = 1; i < woven.lines.size(); ++i) {
        double a = woven.lines[i - 1].startMs;
        double b = woven.lines[i].startMs;
        Fuzz::check(std::strong_order(a, b) <= 0, "lines come out in start order");
    }

    // Recording ids decide which of two equal ids is kept, so only sides with distinct ids may
    // move freely; a reversal keeps the first of each id first.
    std::vector<WeaveContribution> distinct;
    for (const WeaveContribution& side : sides)
        if (std::none_of(distinct.begin(), distinct.end(),
                [&](const WeaveContribution& d) { return d.recordingID == side.recordingID; }))
            distinct.push_back(side);
    WovenTranscript fromDistinct = CallWeave::weave(distinct, participants, names);
    std::vector<WeaveContribution> reversed(distinct.rbegin(), distinct.rend());
    WovenTranscript permuted = CallWeave::weave(reversed, participants, names);
    Fuzz::check(permuted.lines.size() == fromDistinct.lines.size(), "a permutation gives as many lines");
    for (std::size_t i = 0; i < permuted.lines.size(); ++i) {
        const WovenLine& a = permuted.lines[i];
        const WovenLine& b = fromDistinct.lines[i];
        Fuzz::check(a.text == b.text && a.speakerID == b.speakerID && a.speakerLabel == b.speakerLabel
                && sameStart(a.startMs, b.startMs) && a.echoSuspect == b.echoSuspect && a.approx == b.approx,
            "a permutation gives the same lines");
    }
    Fuzz::check(permuted.mode == fromDistinct.mode && permuted.inputsHash == fromDistinct.inputsHash,
        "a permutation gives the same mode and fingerprint");
    Fuzz::check(fromDistinct.inputsHash == woven.inputsHash, "a repeated recording id is not fingerprinted");

    std::vector<WeaveContribution> renamed = sides;
    for (WeaveContribution& side : renamed)
        side.displayName += "x@y";
    Fuzz::check(CallWeave::weave(renamed, participants, names).inputsHash == woven.inputsHash,
        "the fingerprint ignores display names");
    return 0;
}
