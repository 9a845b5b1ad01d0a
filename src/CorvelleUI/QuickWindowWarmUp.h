#pragma once

#include <functional>
#include <memory>

namespace CorvelleUI {

class PanelViews;

// What the process's first Qt Quick window costs (the OpenGL driver's start, over a second on
// software rendering), paid once while nothing waits for a panel: a one-pixel window that takes
// no input and no focus and that no window manager handles is shown until its first frame is on
// screen, then destroyed; the panels' QML engine is made and the notice chip's view compiled on
// its loader thread meanwhile. `done` gets the milliseconds it took, on the UI thread. UI thread only.
void warmFirstQuickWindow(const std::shared_ptr<PanelViews>& views, std::function<void(double ms)> done);

} // namespace CorvelleUI
