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

std::optional<CharacterKit::Screen> screenOf(const BalloonAnchor& anchor,
    const std::vector<CharacterKit::Screen>& screens, const std::optional<CharacterKit::Screen>& mainScreen)
{
    const auto meeting = std::find_if(
        screens.begin(), screens.end(), [&](const CharacterKit::Screen& s) { return intersects(s.frame, anchor.frame); });
    return meeting != screens.end() ? std::optional(*meeting) : mainScreen;
}

CharacterKit::Point clearOf(const CharacterKit::Point& origin, const CharacterKit::Size& size,
    const std::vector<CharacterKit::Rect>& taken, const std::optional<CharacterKit::Rect>& visible)
{
    const auto covered = [&](double y) {
        const CharacterKit::Rect plate(origin.x, y, size.width, size.height);
        return std::find_if(taken.begin(), taken.end(), [&](const CharacterKit::Rect& r) { return intersects(plate, r); });
    };
    if (covered(origin.y) == taken.end()) {
        return origin;
    }
    const double top = visible ? visible->maxY() - size.height - 4 : origin.y + 1e9;
    // Each step clears one more panel; as many steps as panels clear them all.
    double up = origin.y;
    for (std::size_t step = 0; step <= taken.size(); ++step) {
        const auto hit = covered(up);
        if (hit == taken.end()) {
            break;
        }
        up = hit->maxY() + 6;
    }
    if (up <= top && covered(up) == taken.end()) {
        return { origin.x, up };
    }
    double down = origin.y;
    for (std::size_t step = 0; step <= taken.size(); ++step) {
        const auto hit = covered(down);
        if (hit == taken.end()) {
            break;
        }
        down = hit->minY() - 6 - size.height;
    }
    const double bottom = visible ? visible->minY() : down - 1e9;
    if (down >= bottom && covered(down) == taken.end()) {
        return { origin.x, down };
    }
    return { origin.x, std::min(up, top) };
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
