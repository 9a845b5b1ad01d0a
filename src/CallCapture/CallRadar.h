#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CallCapture/AudioProcessScanning.h"
#include "CallCapture/RadarPolicy.h"
#include "Support/MainQueue.h"

namespace Support {
class Executor;
class SerialQueue;
class Timer;
} // namespace Support

namespace CallCapture {

// Notices a call in a known call application and asks, once per call, whether to record it.
// While started, every `interval` seconds it scans the audio processes and reads the user's
// radar settings on the executor, then hands the snapshot to its `RadarPolicy` on the UI thread
// and calls `onPrompt` when a prompt is due and `onCallEnded` when the current call has ended.
// A sound server or a store that does not answer delays the radar, never the UI thread: while
// one scan is out, the ticks that fall due start none.
//
// Used on the UI thread only (the members, the callbacks, `liveState`); the scanner and
// `settings` are called on the executor, one scan at a time. Held by std::shared_ptr. The ticks
// are timed on a serial queue (by its clock) and run on the main queue.
class CallRadar : public std::enable_shared_from_this<CallRadar> {
public:
    // What the UI thread knows at the moment of the decision.
    struct LiveState {
        bool isRecording = false;
        bool isDictating = false;
    };
    // The stored settings: `enabled` and `mutedBundleIDs` (the rest is ignored). Called on the
    // executor; may block.
    using SettingsFunction = std::function<RadarPrefs()>;
    // Called on the UI thread when a scan's result is decided on; must not block.
    using LiveStateFunction = std::function<LiveState()>;
    // Called on the executor, right after each scan.
    using NowFunction = std::function<Support::Date()>;

    static constexpr double endDebounceSeconds = 15;

    // `interval` in seconds (positive; std::invalid_argument otherwise). `timerQueue` times the
    // ticks; without one the radar makes its own ("com.corvelle.callradar") on the system clock.
    CallRadar(std::shared_ptr<AudioProcessScanning> scanner, SettingsFunction settings, LiveStateFunction liveState,
        NowFunction now, double interval, std::shared_ptr<Support::MainQueue> mainQueue,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::SerialQueue> timerQueue = nullptr);
    ~CallRadar();
    CallRadar(const CallRadar&) = delete;
    CallRadar& operator=(const CallRadar&) = delete;

    std::function<void(const KnownCallApp&)> onPrompt;
    std::function<void()> onCallEnded;

    // The policy's current application after the last decided tick.
    const std::optional<KnownCallApp>& currentCallApp() const { return currentCallApp_; }

    // (Re)starts the ticks: the first comes one interval after the start; start itself does not
    // tick. Needs the radar to be held by a std::shared_ptr.
    void start();
    // No tick runs after this returns, and no scan out now is decided on (one already handed to
    // the main queue is dropped).
    void stop();
    // One tick, now: starts a scan on the executor unless one is out (then does nothing); its
    // decision comes on the main queue. Never blocks. Needs the radar to be held by a
    // std::shared_ptr.
    void tickNow();
    // A scan started and not yet decided on.
    bool isScanning() const { return scanning_; }

private:
    struct Scan;
    void decide(const Scan& scan);

    std::shared_ptr<AudioProcessScanning> scanner_;
    SettingsFunction settings_;
    LiveStateFunction liveState_;
    NowFunction now_;
    double interval_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Support::Executor> executor_;
    RadarPolicy policy_ { endDebounceSeconds };
    std::optional<KnownCallApp> currentCallApp_;
    bool scanning_ = false;

    std::shared_ptr<Support::SerialQueue> timerQueue_;
    std::unique_ptr<Support::Timer> timer_;
    // Ticks and scans of an earlier start are dropped when they come back.
    std::uint64_t generation_ = 0;
};

} // namespace CallCapture
