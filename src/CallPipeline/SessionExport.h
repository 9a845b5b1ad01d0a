#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "CallPipeline/LiveTranscript.h"
#include "CallPipeline/SpokenSegment.h"
#include "ChannelsKit/RecordingSegment.h"

// This user's side of a call prepared for a team channel: the call's lines as timed segments on
// the local clock (milliseconds since 1970 at which the recording began, plus the line's time,
// plus every pause before it), and the local clock's offset from the server's, measured at
// export, which lets the channel put every member's recording on one clock. Keeps no state.
namespace CallPipeline::SessionExport {

struct Contribution {
    std::vector<ChannelsKit::RecordingSegment> segments;
    // Server clock minus local clock, in milliseconds; none when it was not measured.
    std::optional<double> clockOffsetMs;
    // True when the offset is none: the times are on the local clock only.
    bool timingApprox = true;

    bool operator==(const Contribution&) const = default;
};

// The server's current time in milliseconds; blocks on the network and throws when it fails.
using ServerClock = std::function<double(std::stop_token stop)>;
// The local current time in milliseconds since 1970.
using LocalClock = std::function<double()>;

// The transcript's lines as segments (UI thread: the transcript lives there). Markers shift what
// follows by their pause; blank lines give nothing.
std::vector<ChannelsKit::RecordingSegment> segments(const LiveTranscript& transcript, double startMs);
std::vector<ChannelsKit::RecordingSegment> segments(const std::vector<LiveTranscript::Line>& lines, double startMs);
// After-call segments of both tracks (seconds), the user's first, then the other side's; no pause
// shift and no interleaving.
std::vector<ChannelsKit::RecordingSegment> trackSegments(
    const std::vector<SpokenSegment>& you, const std::vector<SpokenSegment>& them, double startMs);
// The length in milliseconds of the pause a "[paused 1:05–1:30]" marker describes; 0 for a text
// of any other form, or an end before the start.
double pausedMs(std::string_view marker);

// The segments with the clock offset measured now: the server's time taken as the midpoint of
// the round trip between two local readings. Without a server clock, or when it fails, the
// offset is none and the timing approximate. Blocks on the server clock: call it off the UI
// thread.
Contribution contribution(std::vector<ChannelsKit::RecordingSegment> segments, const ServerClock& serverClock,
    const LocalClock& localClock, std::stop_token stop = {});

ChannelsKit::WeaveContribution weaveContribution(
    const Contribution& contribution, std::string recordingID, std::string memberID, std::string displayName);

} // namespace CallPipeline::SessionExport
