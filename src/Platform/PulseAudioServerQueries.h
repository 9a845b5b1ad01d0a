#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CallCapture/AudioClientListing.h"

namespace Platform {

class PulseAudioConnection;

// Blocking queries about the PulseAudio server's clients and sinks, beyond the sources that
// `PulseAudioConnection` asks about. Each request waits at most
// `PulseAudioConnection::replyTimeout` and fails with `CaptureKit::AudioSystemError` ("pulse", a
// `PA_ERR_*` code; PA_ERR_TIMEOUT when the server did not answer in time). Called from any thread
// but the connection's loop thread.
namespace PulseAudioServerQueries {

// A playback stream and the sink it plays into.
struct SinkInput {
    CallCapture::AudioClientStream stream;
    std::uint32_t sink = 0;
};

// A record stream and the source it records from.
struct SourceOutput {
    CallCapture::AudioClientStream stream;
    std::uint32_t source = 0;
};

struct Sink {
    std::uint32_t index = 0;
    std::string name;
    // The source that carries what the sink plays.
    std::string monitorSourceName;
};

std::vector<SinkInput> sinkInputs(const PulseAudioConnection& connection);
// Nothing when no sink-input has that index.
std::optional<SinkInput> sinkInput(const PulseAudioConnection& connection, std::uint32_t index);
std::vector<SourceOutput> sourceOutputs(const PulseAudioConnection& connection);
// Nothing when no such sink exists.
std::optional<Sink> sink(const PulseAudioConnection& connection, std::uint32_t index);
std::optional<Sink> sink(const PulseAudioConnection& connection, const std::string& name);

} // namespace PulseAudioServerQueries

} // namespace Platform
