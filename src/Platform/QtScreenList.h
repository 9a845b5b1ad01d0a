#pragma once

#include <optional>
#include <vector>

#include "CharacterKit/GhostDesktop.h"

namespace Platform {

// The application's screens in desktop coordinates: QGuiApplication::screens() in the system's
// order, the primary screen as the main screen, each screen's available geometry as its visible
// frame, QCursor::pos() as the pointer. Main thread only.
class QtScreenList final : public CharacterKit::ScreenList {
public:
    const std::vector<CharacterKit::Screen>& screens() const override;
    std::optional<CharacterKit::Screen> mainScreen() const override;
    CharacterKit::Point pointerLocation() const override;

    // The screen whose frame shares the largest area with `frame` (desktop coordinates); none
    // when it overlaps no screen.
    static std::optional<CharacterKit::Screen> screenFor(const CharacterKit::Rect& frame);

private:
    mutable std::vector<CharacterKit::Screen> screens_;
};

} // namespace Platform
