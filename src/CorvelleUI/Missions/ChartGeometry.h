#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

// Where the month's line chart, the week's bars and the counting number put things. Pure; any
// thread. Sizes in points, y downwards.
namespace CorvelleUI::ChartGeometry {

// ---- The line chart of words per day ----

// The three dashed guides' heights: a quarter, a half and three quarters down.
std::array<double, 3> guideLineYs(double height);
// One point per value, evenly from the left edge to the right; 0 lies 6 above the bottom, the
// largest value 8 below the top (a largest value below 1 scales as 1). Fewer than two values
// give no points.
std::vector<QPointF> linePoints(const std::vector<std::int64_t>& values, QSizeF size);
// The smoothed line through the first point, every midpoint and the last point, each inner
// point only pulling it; empty without points.
QPainterPath lineCurve(const std::vector<QPointF>& points);
// The curve closed along the bottom edge: what the soft area fills.
QPainterPath lineArea(const std::vector<QPointF>& points, QSizeF size);
// The best day's marker centre on the curve: the first largest value's point at either end,
// else where the curve passes between its two midpoints. None without points or when the
// largest value is below 1.
std::optional<QPointF> bestDayMarker(const std::vector<std::int64_t>& values, const std::vector<QPointF>& points);

inline constexpr double markerDiameter = 10;
inline constexpr double markerRing = 2.5;
inline constexpr double lineWidth = 3;

// ---- The week's seven bars ----

inline constexpr double barWidth = 10;
inline constexpr double barGap = 6;
inline constexpr double barsHeight = 26;
inline constexpr double barStub = 2;
// Seven bars and their six gaps.
inline constexpr double barsWidth = 7 * barWidth + 6 * barGap;

// Bar `index`'s height: its share of the week's largest value (1 when below 1) of 26 points,
// at least 2. A missing value counts as 0.
double barHeight(const std::vector<std::int64_t>& bars, int index);
// The first bar holding the week's largest value, when that value is at least 1.
std::optional<int> highlightedBar(const std::vector<std::int64_t>& bars);
// Bar `index`'s rectangle in a view of the bars' own width, bottom-aligned in the bars' row.
QRectF barRect(const std::vector<std::int64_t>& bars, int index);

// ---- The counting number ----

inline constexpr double countUpSeconds = 0.8;
// The count stops ticking this long after it began.
inline constexpr double countUpStopSeconds = 0.9;
// The number shown `elapsed` seconds into the count: an ease-out cubic from 0 to the target over
// 0.8 s, rounded half away from zero (0 at a moment before the count's start); the target itself
// from then on, and at once under reduced motion.
std::int64_t countUpValue(std::int64_t target, double elapsed, bool reduced);

} // namespace CorvelleUI::ChartGeometry
