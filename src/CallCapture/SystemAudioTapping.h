#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaptureKit/Bytes.h"

namespace CallCapture {

// Why a system-audio capture could not start. Each case carries the sound server's status code
// of the failing call (for PulseAudio a `PA_ERR_*` code). On PulseAudio:
// - `tapCreation`: the server cannot be reached, or the capture's connection or subscription fails;
// - `aggregate`: the sink whose sound is to be captured (its monitor) cannot be found;
// - `ioProc`: a record stream cannot be created or started.
class TapError : public std::exception {
public:
    enum class Kind { tapCreation, aggregate, ioProc };

    TapError(Kind kind, std::int32_t status);

    Kind kind() const { return kind_; }
    std::int32_t status() const { return status_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const TapError& other) const { return kind_ == other.kind_ && status_ == other.status_; }

private:
    Kind kind_;
    std::int32_t status_;
    std::string message_;
};

// The system-audio source of a call: what the computer plays (the other side of the call), as
// PCM16 little-endian mono at 16 000 Hz in blocks handed to a callback. Scoped to the audio
// processes of one application, or all system audio. Held by std::shared_ptr; `setScope`,
// `start` and `stop` are called from one thread at a time (the UI thread, through the recorder).
class SystemAudioTapping {
public:
    // Receives one block; called on the source's own delivery thread and must return quickly.
    using ChunkHandler = std::function<void(const CaptureKit::Bytes& pcm16)>;

    virtual ~SystemAudioTapping() = default;

    // Process object ids (`AudioProcessInfo::objectID`) to capture at the next start; nothing
    // means all system audio. Does not touch a running capture.
    virtual void setScope(std::optional<std::vector<std::uint32_t>> scope) = 0;
    // Starts capture; throws `TapError` when it cannot, leaving nothing running.
    virtual void start(ChunkHandler onChunk) = 0;
    // Ends capture: once it returns the handler is not called again. Safe when nothing runs.
    virtual void stop() = 0;
};

} // namespace CallCapture
