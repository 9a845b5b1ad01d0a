#pragma once

#include <optional>
#include <vector>

#include "Support/Geometry.h"

namespace Support {

// The displays, in desktop coordinates (origin at the bottom left of the main screen, y upwards).
// Called on the main thread.

// One display: its whole frame and the part left to windows (without panels and docks).
struct Screen {
    Rect frame;
    Rect visibleFrame;
    bool operator==(const Screen&) const = default;
};

class ScreenList {
public:
    virtual ~ScreenList() = default;
    // In the system's order; the reference stays valid until the next call.
    virtual const std::vector<Screen>& screens() const = 0;
    // The screen of the main display; none without any screen.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual Point pointerLocation() const = 0;
};

} // namespace Support
