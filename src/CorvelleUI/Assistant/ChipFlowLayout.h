#pragma once

#include <limits>
#include <vector>

#include <QPointF>
#include <QSizeF>

namespace CorvelleUI::ChipFlowLayout {

// Where a flow of chips puts each one, and the size of the whole.
struct Arrangement {
    // The top-left corner of each chip, in the order given.
    std::vector<QPointF> positions;
    // The widest row's extent by the bottom of the last row; zero by zero without chips.
    QSizeF size;

    bool operator==(const Arrangement&) const = default;
};

// An open width: every chip on one row.
inline constexpr qreal openWidth = std::numeric_limits<qreal>::infinity();

// Lines the chips up left to right, `spacing` apart, and starts a new row `spacing` below the
// tallest chip of the row when the next chip would cross `maxWidth`. A chip wider than
// `maxWidth` that starts a row stays alone on it at x 0. Chips of a row share its top edge.
// Pure: no item, no state.
Arrangement arrange(const std::vector<QSizeF>& sizes, qreal maxWidth, qreal spacing);

} // namespace CorvelleUI::ChipFlowLayout
