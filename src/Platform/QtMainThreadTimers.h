#pragma once

#include "CharacterKit/GhostDesktop.h"

namespace Platform {

// One-shot timers on the main thread's event loop (Qt's precise timers), and the desktop's
// double-click interval from Qt's style hints. Main thread only.
class QtMainThreadTimers final : public Support::MainThreadTimers {
public:
    std::unique_ptr<Support::OneShotTimer> schedule(double seconds, std::function<void()> action) override;
    double doubleClickInterval() const override;
};

} // namespace Platform
