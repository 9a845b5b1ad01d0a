#include "CorvelleUI/Assistant/ChipFlowLayout.h"

#include <algorithm>

namespace CorvelleUI::ChipFlowLayout {

Arrangement arrange(const std::vector<QSizeF>& sizes, qreal maxWidth, qreal spacing)
{
    Arrangement arrangement;
    arrangement.positions.reserve(sizes.size());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const auto& size : sizes) {
        if (x > 0) {
            x += spacing;
            // Only a chip after the first of its row may wrap.
            if (x + size.width() > maxWidth) {
                y += rowHeight + spacing;
                rowHeight = 0;
                x = 0;
            }
        }
        arrangement.positions.emplace_back(x, y);
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
        widest = std::max(widest, x);
    }
    arrangement.size = sizes.empty() ? QSizeF(0, 0) : QSizeF(widest, y + rowHeight);
    return arrangement;
}

} // namespace CorvelleUI::ChipFlowLayout
