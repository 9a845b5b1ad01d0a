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

namespace {

double clampInto(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

double overlapArea(const Support::Rect& a, const Support::Rect& b)
{
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0 ? w * h : 0;
}

constexpr double ghostGap = 12;

} // namespace

Support::Rect panelBesideGhost(const Support::Size& size, const std::optional<Support::Rect>& anchor,
    const Support::ScreenList* screens, CentreIn centre, const BesideGhost& rule)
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
    const auto levelY = [&](double height) {
        return rule.level == BesideGhost::Level::tops ? a.maxY() - height : a.midY() - height / 2;
    };
    const auto screen = screens ? screenOf(BalloonAnchor { a }, screens->screens(), main) : main;
    if (!screen) {
        return { a.maxX() + ghostGap, levelY(h), w, h };
    }
    const double left = screen->frame.minX() + rule.sideInset;
    const double right = screen->frame.maxX() - rule.sideInset;
    const double bottom = screen->visibleFrame.minY() + rule.bottomInset;
    const double top = screen->visibleFrame.maxY() - rule.topInset;

    // The sides of the ghost in the order tried: the free one (which has more room than the
    // other), above, below.
    enum class Side { right, left, above, below };
    const Side order[] = { screen->frame.midX() >= a.midX() ? Side::right : Side::left, Side::above, Side::below };
    const auto room = [&](Side side) {
        switch (side) {
        case Side::right:
            return right - std::max(a.maxX() + ghostGap, left);
        case Side::left:
            return std::min(a.minX() - ghostGap, right) - left;
        case Side::above:
            return top - std::max(a.maxY() + ghostGap, bottom);
        case Side::below:
            return std::min(a.minY() - ghostGap, top) - bottom;
        }
        return 0.0;
    };
    // The panel of `width` × `height` on `side`, kept inside the screen, clear of the ghost when
    // the room allows.
    const auto placed = [&](Side side, double width, double height) {
        double x = clampInto(a.midX() - width / 2, left, right - width);
        double y = clampInto(levelY(height), bottom, top - height);
        if (side == Side::right) {
            x = std::min(std::max(a.maxX() + ghostGap, left), right - width);
        } else if (side == Side::left) {
            x = std::max(std::min(a.minX() - ghostGap - width, right - width), left);
        } else if (side == Side::above) {
            y = std::min(std::max(a.maxY() + ghostGap, bottom), top - height);
        } else {
            y = std::max(std::min(a.minY() - ghostGap - height, top - height), bottom);
        }
        return Support::Rect(x, y, width, height);
    };

    for (const Side side : order) {
        const bool sideways = side == Side::right || side == Side::left;
        if (room(side) >= (sideways ? w : h)) {
            return placed(side, w, h);
        }
    }
    if (rule.smallest) {
        std::optional<Support::Rect> best;
        for (const Side side : order) {
            const bool sideways = side == Side::right || side == Side::left;
            const double width = std::min(sideways ? room(side) : w, right - left);
            const double height = std::min(sideways ? h : room(side), top - bottom);
            if (width < rule.smallest->width || height < rule.smallest->height) {
                continue;
            }
            if (!best || width * height > best->width() * best->height()) {
                best = placed(side, width, height);
            }
        }
        if (best) {
            return *best;
        }
    }
    std::optional<Support::Rect> least;
    for (const Side side : order) {
        const auto frame = placed(side, w, h);
        if (!least || overlapArea(frame, a) < overlapArea(*least, a)) {
            least = frame;
        }
    }
    return *least;
}

} // namespace CorvelleUI::BalloonPlacement
