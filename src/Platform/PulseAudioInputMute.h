#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AppCore/DesktopWatching.h"

namespace Platform {

class PulseAudioConnection;

// The mute of the server's default source, on a PulseAudio main loop of its own (thread
// "corvelle.mutewatcher"): server changes bring a new default source, source changes its mute.
// The server reports a source change for every volume move, so only a mute that differs from the
// last one read is passed on; a new default source is read as the new baseline. A source that is
// the monitor of a sink is no microphone. Failures are logged with PulseAudio's error codes.
class PulseAudioInputMute final : public AppCore::DefaultInputMute {
public:
    PulseAudioInputMute();
    // Disconnects; once it returns the listener is not called again. Not on the loop's thread.
    ~PulseAudioInputMute() override;
    PulseAudioInputMute(const PulseAudioInputMute&) = delete;
    PulseAudioInputMute& operator=(const PulseAudioInputMute&) = delete;

    // Connects, subscribes and reads the default source; a server that cannot be reached is
    // logged and leaves the source silent. Call once, off the UI thread (it waits for the server).
    void start(Listener listener) override;

private:
    struct State;
    std::unique_ptr<PulseAudioConnection> connection_;
    std::shared_ptr<State> state_;
};

} // namespace Platform
