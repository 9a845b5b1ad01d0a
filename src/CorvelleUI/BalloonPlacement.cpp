#include "CorvelleUI/BalloonPlacement.h"

#include <algorithm>

namespace CorvelleUI::BalloonPlacement {

namespace {

bool intersects(const Support::Rect& a, const Support::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

Support::Point beside(const Support::Size& size, const BalloonAnchor& anchor,
    const std::vector<Support::Screen>& screens, const std::optional<Support::Screen>& mainScreen)
{
    const auto& frame = anchor.frame;
    double x = anchor.dockedRight ? frame.maxX() - size.width - 8 : frame.minX() + 8;
    double y = frame.maxY() + 6;

    std::optional<Support::Screen> screen;
    const auto meeting = std::find_if(
        screens.begin(), screens.end(), [&](const Support::Screen& s) { return intersects(s.frame, frame); });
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

std::optional<Support::Screen> screenOf(const BalloonAnchor& anchor, const std::vector<Support::Screen>& screens,
    const std::optional<Support::Screen>& mainScreen)
{
    const auto meeting = std::find_if(
        screens.begin(), screens.end(), [&](const Support::Screen& s) { return intersects(s.frame, anchor.frame); });
    return meeting != screens.end() ? std::optional(*meeting) : mainScreen;
}

Support::Point clearOf(const Support::Point& origin, const Support::Size& size, const std::vector<Support::Rect>& taken,
    const std::optional<Support::Rect>& visible)
{
    const auto covered = [&](double y) {
        const Support::Rect plate(origin.x, y, size.width, size.height);
        return std::find_if(taken.begin(), taken.end(), [&](const Support::Rect& r) { return intersects(plate, r); });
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

Support::Point centred(const Support::Size& size, const std::optional<Support::Screen>& mainScreen)
{
    if (!mainScreen) {
        return {};
    }
    const auto& visible = mainScreen->visibleFrame;
    return { visible.midX() - size.width / 2, visible.midY() - size.height / 2 };
}

Support::Rect panelBesideGhost(const Support::Size& size, const std::optional<Support::Rect>& anchor,
    const Support::ScreenList* screens, CentreIn centre)
{
    const double w = size.width;
    const double h = size.height;
    const auto main = screens ? screens->mainScreen() : std::nullopt;
    if (!anchor) {
        const Support::Rect v
            = main ? (centre == CentreIn::visibleFrame ? main->visibleFrame : main->frame) : Support::Rect();
        return { v.midX() - w / 2, v.midY() - h / 2, w, h };
    }
    const Support::Rect& a = *anchor;
    const auto screen = screens ? screenOf(BalloonAnchor { a }, screens->screens(), main) : main;
    if (!screen) {
        return { a.maxX() + 12, a.midY() - h / 2, w, h };
    }
    const Support::Rect& f = screen->frame;
    const Support::Rect& v = screen->visibleFrame;
    double x = f.midX() >= a.midX() ? a.maxX() + 12 : a.minX() - w - 12;
    x = std::min(std::max(x, f.minX() + 8), f.maxX() - w - 8);
    const double y = std::min(std::max(a.midY() - h / 2, v.minY() + 8), v.maxY() - h - 8);
    return { x, y, w, h };
}

} // namespace CorvelleUI::BalloonPlacement
