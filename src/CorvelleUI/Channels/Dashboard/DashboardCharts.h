#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The shape of the dashboard's week chart: which bar is the peak and how tall each bar stands.
struct DashboardBarLayout {
    static constexpr double chartHeight = 48;
    static constexpr double stubHeight = 3;
    static constexpr double barWidth = 16;
    static constexpr double barSpacing = 8;

    // Some week had a meeting.
    bool hasMeetings = false;
    // The first week with the largest count; none without meetings.
    std::optional<std::size_t> peak;
    // One height per count: count ÷ scale × 48, at least the 3-point stub.
    std::vector<double> heights;

    static DashboardBarLayout of(const std::vector<std::int64_t>& counts);
    bool operator==(const DashboardBarLayout&) const = default;
};

// What the dashboard's bar chart and progress bar draw, for the views to place. QML reads it as
// the `DashboardCharts` singleton. Pure; any thread.
class DashboardCharts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DashboardCharts(QObject* parent = nullptr);

    Q_INVOKABLE static bool hasMeetings(const QVariantList& counts);
    // The peak's index, -1 without meetings.
    Q_INVOKABLE static int peakIndex(const QVariantList& counts);
    Q_INVOKABLE static QVariantList barHeights(const QVariantList& counts);
    Q_INVOKABLE static QString weekSeriesLabel(const QVariantList& counts);
    // The filled share within 0 … 1 (0 for what is not a number).
    Q_INVOKABLE static double clampedFraction(double fraction);

    static std::vector<std::int64_t> countsOf(const QVariantList& counts);
};

} // namespace CorvelleUI
