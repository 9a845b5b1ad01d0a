#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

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
    // Arms, then logs the outcome ("Corvelle signed-in surfaces arm: complete=Y live=7 held=N").
    bool armAndLog();
    // Stops what is live (talk key, call radar, chord, presence, metrics, update check, then the
    // ghost) and forgets it.
    void disarm();

    const std::set<LaunchSurface>& live() const { return live_; }
    bool isFullyArmed() const { return live_.size() == surfaceCount; }

private:
    Seams seams_;
    std::set<LaunchSurface> live_;
};

} // namespace CorvelleApp
