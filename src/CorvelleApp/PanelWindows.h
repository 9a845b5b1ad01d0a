#pragma once

#include <memory>

#include "CorvelleUI/PanelWindowSystem.h"

namespace Platform {
class CompositorMonitor;
}

namespace CorvelleApp {

// The panels' window system on this desktop: the floating-panel traits of the ghost's window
// (X11 hints and states, our own restacking, XShape shapes), the one conversion between desktop
// and Qt coordinates, and the compositor check. With no monitor, no compositor is assumed.
CorvelleUI::PanelWindowSystem x11PanelWindowSystem(std::shared_ptr<Platform::CompositorMonitor> compositor);

} // namespace CorvelleApp
