#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AppCore/DesktopWatching.h"

namespace Support {
class MainThreadTimers;
class OneShotTimer;
} // namespace Support

namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

// Asks the companion to be discreet (0.5) while the active window fills a screen, and 1.0
// otherwise; sends the value at start and then only when it changes. Checks every 5 seconds.
// Built, started and called on the UI thread; the window is read on the executor, one read at a
// time, and `discretion` is called back on the UI thread.
class FullscreenSentry : public std::enable_shared_from_this<FullscreenSentry> {
public:
    static constexpr double tickSeconds = 5;
    static constexpr double fullscreenDiscretion = 0.5;
    static constexpr double normalDiscretion = 1.0;
    // How far a window's frame may be from a screen's and still cover it.
    static constexpr double screenMatchTolerance = 2;

    struct Dependencies {
        std::function<void(double)> discretion;
        std::shared_ptr<AppCore::ActiveWindowProbe> probe;
        // The screens' frames in root coordinates; read on the UI thread before each check.
        std::function<std::vector<AppCore::DesktopFrame>()> screens;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    explicit FullscreenSentry(Dependencies dependencies);
    ~FullscreenSentry();

    // Full screen when the window manager says so, or when the frame matches a screen's within
    // the tolerance in each of x, y, width and height (a window that covers a screen without
    // telling the window manager). No window, or no screen, is not full screen.
    static bool isFullscreen(
        const std::optional<AppCore::ActiveWindowReading>& window, const std::vector<AppCore::DesktopFrame>& screens);

    // Starts the tick unless it runs, and checks once at once.
    void start();
    void check();
    std::optional<double> last() const { return last_; }

private:
    void scheduleNext();
    void report(bool fullscreen);

    Dependencies dependencies_;
    std::unique_ptr<Support::OneShotTimer> timer_;
    std::optional<double> last_;
    bool reading_ = false;
};

} // namespace CorvelleApp
