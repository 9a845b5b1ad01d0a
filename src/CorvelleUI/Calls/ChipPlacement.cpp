#include "CorvelleUI/Calls/ChipPlacement.h"

#include <algorithm>

namespace CorvelleUI::ChipPlacement {

Support::Rect frame(const Support::Size& chip, const Support::Rect& anchor, bool onRight, int index,
    const std::optional<Support::Rect>& horizontalBounds, const std::optional<Support::Rect>& verticalBounds)
{
    const double w = chip.width;
    const double h = chip.height;
    const double stack = 38.0 * index;
    double x = onRight ? anchor.maxX() - w - 8 : anchor.minX() + 8;
    double y = anchor.minY() - 6 - stack - h;
    if (verticalBounds && y < verticalBounds->minY()) {
        y = anchor.maxY() + 6 + stack;
    }
    if (horizontalBounds) {
        x = std::max(x, horizontalBounds->minX() + 8);
        x = std::min(x, horizontalBounds->maxX() - w - 8);
    }
    if (verticalBounds) {
        y = std::min(y, verticalBounds->maxY() - h - 4);
    }
    return { x, y, w, h };
}

} // namespace CorvelleUI::ChipPlacement
