#include "CharacterKit/PerchLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CharacterKit::PerchLayout {

Rect perchFrame(const Rect& chatPanel, const Size& ghostSize)
{
    return Rect(chatPanel.minX() + horizontalFraction * chatPanel.width() - ghostSize.width / 2,
        chatPanel.maxY() - dropBelowTop, ghostSize.width, ghostSize.height);
}

Rect travelFrame(const Rect& home, const Rect& perch, double progress, bool reducedMotion)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    const double x = home.minX() + p * (perch.minX() - home.minX());
    double y = home.minY() + p * (perch.minY() - home.minY());
    if (!reducedMotion)
        y += hopHeight * std::sin(std::numbers::pi * p);
    return Rect({ x, y }, perch.size);
}

} // namespace CharacterKit::PerchLayout
