#include "CorvelleUI/Missions/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace CorvelleUI::ChartGeometry {

namespace {

    double chartGeometryScale(const std::vector<std::int64_t>& values)
    {
        const auto largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
        return largest < 1 ? 1.0 : static_cast<double>(largest);
    }

    QPointF chartGeometryMidpoint(QPointF a, QPointF b)
    {
        return (a + b) / 2;
    }

    std::optional<std::size_t> chartGeometryFirstLargest(const std::vector<std::int64_t>& values)
    {
        const auto largest = std::max_element(values.begin(), values.end());
        if (largest == values.end() || *largest < 1)
            return std::nullopt;
        return static_cast<std::size_t>(largest - values.begin());
    }

} // namespace

std::array<double, 3> guideLineYs(double height)
{
    return { height * 0.25, height * 0.5, height * 0.75 };
}

std::vector<QPointF> linePoints(const std::vector<std::int64_t>& values, QSizeF size)
{
    if (values.size() < 2)
        return {};
    const double scale = chartGeometryScale(values);
    const double w = size.width();
    const double h = size.height();
    std::vector<QPointF> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i) * w / static_cast<double>(values.size() - 1);
        const double y = (h - 6) - (h - 14) * static_cast<double>(values[i]) / scale;
        points.emplace_back(x, y);
    }
    return points;
}

QPainterPath lineCurve(const std::vector<QPointF>& points)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (std::size_t k = 1; k < points.size(); ++k)
        path.quadTo(points[k - 1], chartGeometryMidpoint(points[k - 1], points[k]));
    path.quadTo(points.back(), points.back());
    return path;
}

QPainterPath lineArea(const std::vector<QPointF>& points, QSizeF size)
{
    auto path = lineCurve(points);
    if (points.empty())
        return path;
    path.lineTo(size.width(), size.height());
    path.lineTo(0, size.height());
    path.closeSubpath();
    return path;
}

std::optional<QPointF> bestDayMarker(const std::vector<std::int64_t>& values, const std::vector<QPointF>& points)
{
    if (points.empty() || points.size() != values.size())
        return std::nullopt;
    const auto best = chartGeometryFirstLargest(values);
    if (!best)
        return std::nullopt;
    const auto k = *best;
    if (k == 0 || k + 1 == points.size())
        return points[k];
    return QPointF(points[k].x(), 0.75 * points[k].y() + 0.125 * (points[k - 1].y() + points[k + 1].y()));
}

double barHeight(const std::vector<std::int64_t>& bars, int index)
{
    const double scale = chartGeometryScale(bars);
    const auto value = index >= 0 && static_cast<std::size_t>(index) < bars.size() ? bars[index] : 0;
    return std::max(barsHeight * static_cast<double>(value) / scale, barStub);
}

std::optional<int> highlightedBar(const std::vector<std::int64_t>& bars)
{
    const auto best = chartGeometryFirstLargest(bars);
    if (!best || *best > 6)
        return std::nullopt;
    return static_cast<int>(*best);
}

QRectF barRect(const std::vector<std::int64_t>& bars, int index)
{
    const double height = barHeight(bars, index);
    return { index * (barWidth + barGap), barsHeight - height, barWidth, height };
}

std::int64_t countUpValue(std::int64_t target, double elapsed, bool reduced)
{
    if (reduced)
        return target;
    const double t = elapsed / countUpSeconds;
    const double p = t < 0 ? 1.0 : 1.0 - std::min(t, 1.0);
    return static_cast<std::int64_t>(std::round(static_cast<double>(target) * (1.0 - p * p * p)));
}

} // namespace CorvelleUI::ChartGeometry
