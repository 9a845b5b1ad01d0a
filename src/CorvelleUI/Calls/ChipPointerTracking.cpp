#include "CorvelleUI/Calls/ChipPointerTracking.h"

#include <cmath>

namespace CorvelleUI {

void ChipPointerTracking::press(const CharacterKit::Point& pointer, const CharacterKit::Point& windowOrigin)
{
    didDrag_ = false;
    pressGlobal_ = pointer;
    originAtPress_ = windowOrigin;
}

std::optional<CharacterKit::Point> ChipPointerTracking::drag(const CharacterKit::Point& pointer)
{
    const double dx = pointer.x - pressGlobal_.x;
    const double dy = pointer.y - pressGlobal_.y;
    if (!didDrag_ && std::abs(dx) <= tapSlop && std::abs(dy) <= tapSlop) {
        return std::nullopt;
    }
    didDrag_ = true;
    return CharacterKit::Point { originAtPress_.x + dx, originAtPress_.y + dy };
}

bool ChipPointerTracking::release()
{
    const bool dragged = didDrag_;
    didDrag_ = false;
    return dragged;
}

} // namespace CorvelleUI
