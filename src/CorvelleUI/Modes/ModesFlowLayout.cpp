#include "CorvelleUI/Modes/ModesFlowLayout.h"

#include <algorithm>

namespace CorvelleUI::ModesFlowLayout {

Arrangement arrange(const std::vector<QSizeF>& sizes, qreal limit, qreal spacing, qreal lineSpacing)
{
    Arrangement arrangement;
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const auto& size : sizes) {
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + lineSpacing;
            x = 0;
            rowHeight = 0;
        }
        arrangement.positions.emplace_back(x, y);
        widest = std::max(widest, x + size.width());
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    arrangement.size = QSizeF(std::min(limit, widest), y + rowHeight);
    return arrangement;
}

} // namespace CorvelleUI::ModesFlowLayout
