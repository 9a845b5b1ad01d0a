#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CallCapture/AudioProcessScanning.h"
#include "CallCapture/RadarPolicy.h"
#include "Support/MainQueue.h"

namespace Support {
class SerialQueue;
class Timer;
} // namespace Support

namespace CallCapture {

// Notices a call in a known call application and asks, once per call, whether to record it.
// While started, every `interval` seconds it scans the audio processes on the UI thread, hands
// the snapshot to its `RadarPolicy` and calls `onPrompt` when a prompt is due and `onCallEnded`
// when the current call has ended.
//
// Used on the UI thread only (the members, the callbacks, the scanner and `prefs`); held by
// std::shared_ptr. The ticks are timed on a serial queue (by its clock) and run on the main
// queue.
class CallRadar : public std::enable_shared_from_this<CallRadar> {
public:
    using PrefsFunction = std::function<RadarPrefs()>;
    using NowFunction = std::function<Support::Date()>;

    static constexpr double endDebounceSeconds = 15;

    // `interval` in seconds (positive; std::invalid_argument otherwise). `timerQueue` times the
    // ticks; without one the radar makes its own ("com.corvelle.callradar") on the system clock.
    CallRadar(std::shared_ptr<AudioProcessScanning> scanner, PrefsFunction prefs, NowFunction now, double interval,
        std::shared_ptr<Support::MainQueue> mainQueue, std::shared_ptr<Support::SerialQueue> timerQueue = nullptr);
    ~CallRadar();
    CallRadar(const CallRadar&) = delete;
    CallRadar& operator=(const CallRadar&) = delete;

    std::function<void(const KnownCallApp&)> onPrompt;
    std::function<void()> onCallEnded;

    // The policy's current application after the last tick.
    const std::optional<KnownCallApp>& currentCallApp() const { return currentCallApp_; }

    // (Re)starts the ticks: the first comes one interval after the start; start itself does not
    // tick. Needs the radar to be held by a std::shared_ptr.
    void start();
    // No tick runs after this returns (one already handed to the main queue is dropped).
    void stop();
    // One tick, now.
    void tickNow();

private:
    std::shared_ptr<AudioProcessScanning> scanner_;
    PrefsFunction prefs_;
    NowFunction now_;
    double interval_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    RadarPolicy policy_ { endDebounceSeconds };
    std::optional<KnownCallApp> currentCallApp_;

    std::shared_ptr<Support::SerialQueue> timerQueue_;
    std::unique_ptr<Support::Timer> timer_;
    // Ticks posted by an earlier start are dropped when they run.
    std::uint64_t generation_ = 0;
};

} // namespace CallCapture
