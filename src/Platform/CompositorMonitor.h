#pragma once

#include <functional>
#include <memory>

#include "Support/CallbackList.h"
#include "Support/Subscription.h"

class QSocketNotifier;

namespace Platform {

class X11CompositorWatch;

// Whether the desktop composites windows (per-pixel alpha shows as transparency), followed on the
// main thread's event loop. Without a compositor, transparent pixels of our windows show black:
// a window then shapes itself to what it draws and leaves shadows out. Made after the
// QGuiApplication, on the main thread, and used there only.
class CompositorMonitor {
public:
    CompositorMonitor();
    ~CompositorMonitor();
    CompositorMonitor(const CompositorMonitor&) = delete;
    CompositorMonitor& operator=(const CompositorMonitor&) = delete;

    bool composited() const;
    // Called on the main thread after each change, with the new state.
    Support::Subscription observeChanges(std::function<void(bool composited)> changed);

private:
    void readEvents();

    std::unique_ptr<X11CompositorWatch> watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Support::CallbackList<bool> listeners_;
};

} // namespace Platform
