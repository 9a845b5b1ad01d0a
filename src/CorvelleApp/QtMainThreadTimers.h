#pragma once

#include "CharacterKit/GhostDesktop.h"

namespace CorvelleApp {

// One-shot timers on the Qt event loop of the UI thread, and the desktop's double-click interval
// (QStyleHints). Created and used on the UI thread; a timer's action runs there.
class QtMainThreadTimers final : public CharacterKit::MainThreadTimers {
public:
    std::unique_ptr<CharacterKit::OneShotTimer> schedule(double seconds, std::function<void()> action) override;
    double doubleClickInterval() const override;
};

} // namespace CorvelleApp
