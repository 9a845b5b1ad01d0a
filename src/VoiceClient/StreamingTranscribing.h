#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "AppCore/RoutingSignals.h"

namespace VoiceClient {

// How a streamed take was served.
struct DictationTiming {
    enum class Path {
        pooled, // a warm session from the pool
        coldWS, // the transcriber's own socket
        batchFallback, // the realtime attempt failed while finish waited; the caller goes to batch
        partialTail, // the final text was salvaged from partial results after the deadline
    };

    double pressToReady = 0; // seconds from begin to the first ready moment; 0 when never ready
    double feedSeconds = 0; // seconds from begin to finish (to the report when finish never ran)
    double releaseToFinal = 0; // seconds from finish to the report
    Path path = Path::coldWS;

    bool operator==(const DictationTiming&) const = default;
};

// "pooled", "coldWS", "batchFallback", "partialTail".
std::string toString(DictationTiming::Path path);
std::optional<DictationTiming::Path> dictationTimingPathFromString(const std::string& raw);

// Live transcription of one hold-to-talk take at a time, while the user is still speaking.
// `begin`, `feed` and `cancel` return at once (the work runs on the transcriber's own queue);
// `finish` blocks until the take's final text is known: call it off the UI thread.
class StreamingTranscribing {
public:
    // Receives the whole interim text of the take so far (not a delta), on the transcriber's
    // own thread.
    using InterimHandler = std::function<void(const std::string& text)>;

    virtual ~StreamingTranscribing() = default;

    // Set before `begin`; a handler set while a take runs applies from the next update on.
    virtual void setOnInterim(InterimHandler handler) = 0;
    // Starts a take's stream; chunks fed afterwards are PCM16 mono at `sampleRate` Hz.
    // Failures are not reported here: they surface from `finish`.
    virtual void begin(const AppCore::RoutingSignals& signals, double sampleRate) = 0;
    // One chunk of PCM16 little-endian mono samples; queued and returns at once.
    virtual void feed(std::span<const std::uint8_t> pcm16) = 0;
    // The take's final text (possibly empty); throws VoiceTransportError when the stream
    // cannot deliver, so the caller transcribes the take in one batch instead.
    virtual std::string finish(std::stop_token stop) = 0;
    // Abandons the take without a result; harmless when none runs.
    virtual void cancel() = 0;
};

} // namespace VoiceClient
