#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CallCapture {

// One stream of an audio client, as the sound server lists it.
struct AudioClientStream {
    enum class Direction {
        // A record stream (a PulseAudio source-output).
        record,
        // A playback stream (a PulseAudio sink-input).
        playback,
    };

    Direction direction = Direction::playback;
    // The server's index of the stream.
    std::uint32_t index = 0;
    // The stream is paused ("corked").
    bool corked = false;
    // A record stream on the monitor of a sink (it records what is played, not a microphone).
    bool onMonitor = false;
    // "application.process.id"; 0 when the stream does not say.
    std::uint32_t processID = 0;
    // "application.process.binary", "application.name", "application.id"; empty when absent.
    std::string processBinary;
    std::string applicationName;
    std::string applicationID;

    bool operator==(const AudioClientStream&) const = default;
};

// Lists the streams of the sound server's clients: the platform half of the audio-process
// scanner. Held by std::shared_ptr.
class AudioClientListing {
public:
    virtual ~AudioClientListing() = default;

    // Every record stream, then every playback stream, in the server's order. Throws
    // (any std::exception) when the server cannot be asked or does not answer in time; blocks for
    // at most a bounded time. May be called from any thread.
    virtual std::vector<AudioClientStream> streams() = 0;
};

} // namespace CallCapture
