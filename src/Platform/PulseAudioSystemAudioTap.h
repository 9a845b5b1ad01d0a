#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "CallCapture/SystemAudioTapping.h"

namespace Platform {

// What the computer plays, captured from PulseAudio as S16LE 16 kHz mono (the server converts).
//
// Scoped (a scope of process ids): one record stream per sink-input of those processes, on the
// monitor of the sink it plays into and limited to that sink-input
// (`pa_stream_set_monitor_stream`); the streams are mixed into one. Sink-inputs are followed as
// they come, go or move to another sink. A sink-input is found only once it exists: the first
// 40–480 ms of a stream that starts during the capture are missed.
// Global (no scope): one record stream on the monitor of the default sink, moved to the new
// default sink's monitor when the default changes.
//
// Every start builds the whole capture afresh (connection "corvelle-calltap", streams, mixer), so
// nothing of an earlier capture, a failure included, carries over. Blocks are handed to the
// callback on the connection's loop thread. Server events are handled on a queue of the
// capture's own ("com.corvelle.calltap"). `setScope`, `start` and `stop` are called from one
// thread at a time, never the loop thread; `start` waits at most a few bounded round trips.
class PulseAudioSystemAudioTap final : public CallCapture::SystemAudioTapping {
public:
    PulseAudioSystemAudioTap();
    ~PulseAudioSystemAudioTap() override;
    PulseAudioSystemAudioTap(const PulseAudioSystemAudioTap&) = delete;
    PulseAudioSystemAudioTap& operator=(const PulseAudioSystemAudioTap&) = delete;

    void setScope(std::optional<std::vector<std::uint32_t>> scope) override;
    // Throws `CallCapture::TapError` (see there for the PulseAudio meaning of each case). A
    // scoped start succeeds when the processes play nothing yet; it fails when a sink-input of
    // theirs that exists cannot be tapped.
    void start(ChunkHandler onChunk) override;
    void stop() override;

private:
    class Session;

    std::optional<std::vector<std::uint32_t>> scope_;
    std::shared_ptr<Session> session_;
};

} // namespace Platform
