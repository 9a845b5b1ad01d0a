#pragma once

#include "CaptureKit/AudioCapturing.h"

namespace CaptureKit {

// A scripted source for the smoke harness: every start emits the same six chunks on the
// caller's thread; a stop hands back their raw bytes (no header) and 0.9. Not synchronised:
// used from one thread at a time.
class MockAudioCapture final : public AudioCapturing {
public:
    explicit MockAudioCapture(CaptureMode mode);

    CaptureMode mode() const override { return mode_; }
    // Emits, before returning, one 320-byte chunk per level of 0.2, 0.6, 0.8, 0.5, 0.7, 0.3,
    // every byte the level × 200 truncated; each chunk's bytes join the buffer before the
    // handler sees it. Never fails.
    void start(ChunkHandler onChunk) override;
    // The bytes of every chunk emitted since the last stop, and 0.9; empties the buffer.
    CaptureResult stop() override;

private:
    CaptureMode mode_;
    Bytes buffer_;
};

} // namespace CaptureKit
