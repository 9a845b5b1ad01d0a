#pragma once

#include <optional>

#include "Support/Geometry.h"

namespace CorvelleUI {

// Where a chip of the recording chip's size goes beside an anchor, several chips stacking away
// from it. Desktop coordinates (y up). Pure.
namespace ChipPlacement {

// The chip 8 points in from the anchor's right (`onRight`) or left edge, 6 points under its
// bottom and each further chip (`index` from 0) 38 points lower; above the anchor instead when it
// would leave the bottom of `verticalBounds`. Then kept 8 points inside `horizontalBounds` (the
// right-hand limit wins when they are too narrow) and its top 4 points under the top of
// `verticalBounds`. Without bounds nothing is clamped, even off screen.
Support::Rect frame(const Support::Size& chip, const Support::Rect& anchor, bool onRight, int index,
    const std::optional<Support::Rect>& horizontalBounds, const std::optional<Support::Rect>& verticalBounds);

} // namespace ChipPlacement

} // namespace CorvelleUI
