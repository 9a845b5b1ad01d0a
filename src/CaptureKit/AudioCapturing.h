#pragma once

#include <functional>
#include <string>

#include "CaptureKit/AudioChunk.h"
#include "CaptureKit/Bytes.h"
#include "CaptureKit/CaptureMode.h"

namespace CaptureKit {

// What a source hands back when capture ends.
struct CaptureResult {
    // The take; its form is the source's (the microphone: a WAV file or nothing; the mock: raw
    // PCM16).
    Bytes audio;
    // Signal-to-noise estimate in 0...1.
    double snrEstimate = 0;

    bool operator==(const CaptureResult&) const = default;
};

// A live audio source: hands out the sound as a stream of PCM16 chunks and, at stop, the take.
// Real: `MicCapture`; scripted: `MockAudioCapture`. Held by std::shared_ptr.
class AudioCapturing {
public:
    // Receives every chunk. May be called on any thread (the microphone's capture thread); must
    // return quickly.
    using ChunkHandler = std::function<void(const AudioChunk& chunk)>;

    virtual ~AudioCapturing() = default;

    // The mode the source was built for.
    virtual CaptureMode mode() const = 0;
    // Bytes per second of the PCM16 stream in the chunks: twice the sample rate.
    virtual double bytesPerSecond() const { return 16000; }
    // Starts capture; returns once the source has started, or throws when the start failed.
    virtual void start(ChunkHandler onChunk) = 0;
    // Ends capture and hands back the take.
    virtual CaptureResult stop() = 0;
    // One line describing the last stop.
    virtual std::string captureDiag() const { return ""; }
};

// A source whose start can be awaited without a wait limit of its own (handed to the dictation
// side beside its `AudioCapturing` face by whoever made the source). `startAsync` blocks the caller
// until the source has started or failed, and throws the source's error; it must not be called
// on the UI thread.
class AsyncStartCapturing {
public:
    virtual ~AsyncStartCapturing() = default;
    virtual void startAsync(AudioCapturing::ChunkHandler onChunk) = 0;
};

} // namespace CaptureKit
