#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Support/Executor.h"

namespace CorvelleApp {

// The surfaces that run only while a user is signed in, in the order they are armed.
enum class LaunchSurface { ghost, dictationHotkey, callRadar, zibboHotkey, presence, metrics, updateCheck };
const char* toString(LaunchSurface surface);

// Starts every signed-in surface in one fixed order and stops them all on sign-out, remembering
// which are live so that each starts and stops once. The ghost is the first up and the last down;
// it is the only surface whose start can fail (no screen), so arming again retries only it.
// UI thread only; the seams run there.
class SignedInSurfaces {
public:
    static constexpr std::size_t surfaceCount = 7;

    struct Seams {
        std::function<bool()> showGhost;
        std::function<void()> hideGhost;
        std::function<void()> startDictationHotkey;
        std::function<void()> stopDictationHotkey;
        std::function<void()> startCallRadar;
        std::function<void()> stopCallRadar;
        std::function<void()> registerZibboHotkey;
        std::function<void()> unregisterZibboHotkey;
        std::function<void()> startPresence;
        std::function<void()> stopPresence;
        std::function<void()> startMetrics;
        std::function<void()> stopMetrics;
        std::function<void()> startUpdateCheck;
        std::function<void()> stopUpdateCheck;
    };

    explicit SignedInSurfaces(Seams seams);

    // Starts what is not live yet; true when all seven are live afterwards.
    bool arm();
    // Stops what is live (talk key, call radar, chord, presence, metrics, update check, then the
    // ghost) and forgets it.
    void disarm();

    const std::set<LaunchSurface>& live() const { return live_; }
    bool isFullyArmed() const { return live_.size() == surfaceCount; }

private:
    Seams seams_;
    std::set<LaunchSurface> live_;
};

// Runs the start and stop operations of one background surface strictly one after another, in
// the order they were asked for, on the executor: a stop asked for during a slow start runs once
// that start has finished. Any thread may enqueue; the operations block and must not throw.
class SurfaceSwitch {
public:
    SurfaceSwitch(std::function<void()> startOperation, std::function<void()> stopOperation,
        std::shared_ptr<Support::Executor> executor);

    void start() { enqueue(startOperation_); }
    void stop() { enqueue(stopOperation_); }
    void enqueue(std::function<void()> operation);

private:
    const std::function<void()> startOperation_;
    const std::function<void()> stopOperation_;
    const std::shared_ptr<Support::Executor> executor_;
    std::mutex lock_;
    Support::TaskHandle chain_;
};

} // namespace CorvelleApp
