#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "AppCore/Permissions.h"
#include "Support/Executor.h"
#include "Support/Sleeper.h"

namespace Platform {

// Permissions measured on the desktop: a short connection to the PulseAudio server for the
// microphone and the system audio, the accessibility bus's IsEnabled status over the session
// D-Bus for accessibility. Measurements run on `executor`; `refresh` starts one, and every read
// of a state starts another so a change made meanwhile is seen by the next read.
//
// This desktop has no prompt for sound: the microphone and the system audio read `granted` until
// a measurement finds the sound server silent (a capture that cannot open says so itself), so a
// talk key pressed before the first measurement is back starts its take. Accessibility, which
// asking turns on, reads `notDetermined` until it is measured. A measurement that finds the sound
// server silent measures it again every `soundRetry` until it answers, so a server that comes
// back is seen before the next press reads the state.
class LinuxPermissions final : public AppCore::Permissions, public std::enable_shared_from_this<LinuxPermissions> {
public:
    static constexpr std::chrono::seconds soundRetry { 1 };

    explicit LinuxPermissions(
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Sleeper> sleeper = nullptr);

    // Starts a background measurement of every kind; returns at once.
    void refresh();

    State state(Kind kind) override;
    bool request(Kind kind) override;

private:
    void measure();
    static bool soundServerAnswers();

    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::Sleeper> sleeper_;
    std::atomic<State> sound_ { State::granted };
    std::atomic<State> accessibility_ { State::notDetermined };
    std::atomic<bool> measuring_ { false };
};

} // namespace Platform
