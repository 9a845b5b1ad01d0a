#pragma once

#include <limits>
#include <vector>

#include <QPointF>
#include <QSizeF>

namespace CorvelleUI::ModesFlowLayout {

// An unspecified width: every child on one row.
inline constexpr qreal unspecifiedWidth = std::numeric_limits<qreal>::infinity();

struct Arrangement {
    // The top-left corner of each child, in the order given, each at its own ideal size.
    std::vector<QPointF> positions;
    // The smaller of the width limit and the widest row's right edge, by the last row's bottom.
    QSizeF size;

    bool operator==(const Arrangement&) const = default;
};

// Places children of the given ideal sizes left to right, `spacing` apart, starting a new row
// `lineSpacing` below the tallest child of the row when a child that is not the first of its
// row would end strictly past `limit`. A child wider than the limit sits alone on its row, not
// compressed. Rows are flush left and children sit at their row's top. Pure.
Arrangement arrange(const std::vector<QSizeF>& sizes, qreal limit, qreal spacing, qreal lineSpacing);

} // namespace CorvelleUI::ModesFlowLayout
