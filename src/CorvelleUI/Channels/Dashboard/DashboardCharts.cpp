#include "CorvelleUI/Channels/Dashboard/DashboardCharts.h"

#include <algorithm>
#include <cmath>

#include "CorvelleUI/Channels/Dashboard/ChannelDashboardCopy.h"

namespace CorvelleUI {

DashboardBarLayout DashboardBarLayout::of(const std::vector<std::int64_t>& counts)
{
    DashboardBarLayout layout;
    std::int64_t largest = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > largest) {
            largest = counts[i];
            layout.peak = i;
        }
    }
    layout.hasMeetings = largest >= 1;
    const double scale = largest > 1 ? static_cast<double>(largest) : 1.0;
    for (const auto count : counts) {
        layout.heights.push_back(std::max(static_cast<double>(count) / scale * chartHeight, stubHeight));
    }
    return layout;
}

DashboardCharts::DashboardCharts(QObject* parent)
    : QObject(parent)
{
}

std::vector<std::int64_t> DashboardCharts::countsOf(const QVariantList& counts)
{
    std::vector<std::int64_t> values;
    values.reserve(static_cast<std::size_t>(counts.size()));
    for (const auto& count : counts) {
        values.push_back(count.toLongLong());
    }
    return values;
}

bool DashboardCharts::hasMeetings(const QVariantList& counts)
{
    return DashboardBarLayout::of(countsOf(counts)).hasMeetings;
}

int DashboardCharts::peakIndex(const QVariantList& counts)
{
    const auto peak = DashboardBarLayout::of(countsOf(counts)).peak;
    return peak ? static_cast<int>(*peak) : -1;
}

QVariantList DashboardCharts::barHeights(const QVariantList& counts)
{
    QVariantList heights;
    for (const auto height : DashboardBarLayout::of(countsOf(counts)).heights) {
        heights.push_back(height);
    }
    return heights;
}

QString DashboardCharts::weekSeriesLabel(const QVariantList& counts)
{
    return QString::fromStdString(ChannelDashboardCopy::weekSeriesLabel(countsOf(counts)));
}

double DashboardCharts::clampedFraction(double fraction)
{
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

} // namespace CorvelleUI
