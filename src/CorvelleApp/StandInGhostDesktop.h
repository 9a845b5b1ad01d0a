#pragma once

#include <memory>

#include "CharacterKit/GhostDesktop.h"

namespace CorvelleApp {

// The ghost's desktop while this program has no window of its own for it: the screens as Qt
// lists them (converted to desktop coordinates, y upwards from the main screen's bottom left),
// the pointer at the main screen's centre, real one-shot timers on the event loop, and in-memory
// panels and frame ticker that put nothing on screen. Built on the UI thread once the
// application object exists.
CharacterKit::GhostDesktop standInGhostDesktop(std::shared_ptr<Support::MainQueue> mainQueue);

} // namespace CorvelleApp
