#include "CorvelleUI/BalloonPlacement.h"

#include <algorithm>

namespace CorvelleUI::BalloonPlacement {

namespace {

bool intersects(const CharacterKit::Rect& a, const CharacterKit::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

CharacterKit::Point beside(const CharacterKit::Size& size, const BalloonAnchor& anchor,
    const std::vector<CharacterKit::Screen>& screens, const std::optional<CharacterKit::Screen>& mainScreen)
{
    const auto& frame = anchor.frame;
    double x = anchor.dockedRight ? frame.maxX() - size.width - 8 : frame.minX() + 8;
    double y = frame.maxY() + 6;

    std::optional<CharacterKit::Screen> screen;
    const auto meeting = std::find_if(
        screens.begin(), screens.end(), [&](const CharacterKit::Screen& s) { return intersects(s.frame, frame); });
    if (meeting != screens.end()) {
        screen = *meeting;
    } else {
        screen = mainScreen;
    }
    if (screen) {
        x = std::max(x, screen->frame.minX() + 8);
        x = std::min(x, screen->frame.maxX() - size.width - 8);
        y = std::min(y, screen->visibleFrame.maxY() - size.height - 4);
    }
    return { x, y };
}

CharacterKit::Point centred(const CharacterKit::Size& size, const std::optional<CharacterKit::Screen>& mainScreen)
{
    if (!mainScreen) {
        return {};
    }
    const auto& visible = mainScreen->visibleFrame;
    return { visible.midX() - size.width / 2, visible.midY() - size.height / 2 };
}

} // namespace CorvelleUI::BalloonPlacement
