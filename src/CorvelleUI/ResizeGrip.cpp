#include "CorvelleUI/ResizeGrip.h"

#include <algorithm>

namespace CorvelleUI {

void ResizeGrip::begin(const CharacterKit::Rect& window, const CharacterKit::Point& pointer)
{
    anchorTopLeft_ = { window.minX(), window.maxY() };
    grabOffset_ = { window.maxX() - pointer.x, window.minY() - pointer.y };
}

CharacterKit::Rect ResizeGrip::drag(const CharacterKit::Point& pointer, const CharacterKit::Size& minimumSize) const
{
    const double width = std::max(minimumSize.width, pointer.x + grabOffset_.width - anchorTopLeft_.x);
    const double height = std::max(minimumSize.height, anchorTopLeft_.y - (pointer.y + grabOffset_.height));
    return { anchorTopLeft_.x, anchorTopLeft_.y - height, width, height };
}

CharacterKit::Rect ResizeGrip::frameIn(const CharacterKit::Rect& bounds)
{
    return { bounds.maxX() - side, bounds.minY(), side, side };
}

} // namespace CorvelleUI
