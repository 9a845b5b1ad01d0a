#include "CorvelleUI/PlateShape.h"

#include <algorithm>
#include <cmath>

namespace CorvelleUI::PlateShape {

std::vector<QRect> rows(const QSize& size, double radius)
{
    std::vector<QRect> result;
    if (size.isEmpty()) {
        return result;
    }
    const double r = std::clamp(radius, 0.0, std::min(size.width(), size.height()) / 2.0);
    int runStart = 0;
    int runInset = -1;
    const auto flush = [&](int end) {
        if (runInset >= 0 && end > runStart && size.width() - 2 * runInset > 0) {
            result.emplace_back(runInset, runStart, size.width() - 2 * runInset, end - runStart);
        }
    };
    for (int y = 0; y < size.height(); ++y) {
        // The pixel row's centre against the corner circle: how far in its ends lie.
        const double centre = y + 0.5;
        const double fromEdge = std::min(centre, size.height() - centre);
        int inset = 0;
        if (fromEdge < r) {
            const double dy = r - fromEdge;
            inset = static_cast<int>(std::lround(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
        }
        if (inset != runInset) {
            flush(y);
            runStart = y;
            runInset = inset;
        }
    }
    flush(size.height());
    return result;
}

} // namespace CorvelleUI::PlateShape
