#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "CallCapture/SystemAudioTapping.h"

namespace CallCapture {

// A system-audio source for tests and the smoke harness: it plays back whatever the driver hands
// to `emit`, on the driver's thread, while started. Every member may be called from any thread.
class FakeSystemAudioTap final : public SystemAudioTapping {
public:
    void setScope(std::optional<std::vector<std::uint32_t>> scope) override;
    // Throws the error set by `failNextStart` (once), else starts.
    void start(ChunkHandler onChunk) override;
    void stop() override;

    void failNextStart(TapError error);
    // Hands the block to the handler when started; returns whether it did.
    bool emit(const CaptureKit::Bytes& pcm16);

    bool isRunning() const;
    // The scope that the last start ran with.
    std::optional<std::vector<std::uint32_t>> startedScope() const;
    int startCount() const;
    int stopCount() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<std::uint32_t>> scope_;
    std::optional<std::vector<std::uint32_t>> startedScope_;
    std::optional<TapError> nextStartError_;
    ChunkHandler handler_;
    bool running_ = false;
    int starts_ = 0;
    int stops_ = 0;
};

} // namespace CallCapture
