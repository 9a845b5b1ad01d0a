#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "CorvelleUI/Channels/Dashboard/ChannelDashboardCopy.h"
#include "CorvelleUI/Channels/Dashboard/DashboardCharts.h"
#include "Support/Date.h"

namespace {

namespace ChannelDashboardCopy = CorvelleUI::ChannelDashboardCopy;
using CorvelleUI::DashboardBarLayout;

Support::Date instant(const char* iso)
{
    return *Support::Date::parseIso8601(iso);
}

TEST(ChannelDashboardCopy, WeekStartsRunFromTheOldestMondayToTheCurrentOne)
{
    struct Case {
        const char* zone;
        const char* reference;
        std::vector<const char*> starts;
    };
    const std::vector<Case> cases {
        { "UTC", "2024-05-08T09:00:00Z", { "2024-04-22T00:00:00Z", "2024-04-29T00:00:00Z", "2024-05-06T00:00:00Z" } },
        // A Sunday belongs to the week that began six days earlier; a Monday starts its own.
        { "UTC", "2024-05-12T23:59:00Z", { "2024-05-06T00:00:00Z" } },
        { "UTC", "2024-05-13T00:00:00Z", { "2024-05-13T00:00:00Z" } },
        // Berlin's Mondays at local midnight across the change to summer time (31 March).
        { "Europe/Berlin", "2024-04-03T12:00:00+02:00",
            { "2024-03-17T23:00:00Z", "2024-03-24T23:00:00Z", "2024-03-31T22:00:00Z" } },
        // A Sunday just before midnight in Berlin is still the week of the Monday before.
        { "Europe/Berlin", "2024-03-31T23:30:00+02:00", { "2024-03-24T23:00:00Z" } },
    };
    for (const auto& c : cases) {
        const auto calendar = Support::Calendar::named(c.zone);
        const auto starts
            = ChannelDashboardCopy::weekStarts(instant(c.reference), calendar, static_cast<int>(c.starts.size()));
        ASSERT_EQ(starts.size(), c.starts.size()) << c.zone << " " << c.reference;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(starts[i].iso8601(), c.starts[i]) << c.zone << " " << c.reference << " #" << i;
        }
    }
    EXPECT_TRUE(
        ChannelDashboardCopy::weekStarts(instant("2024-05-08T09:00:00Z"), Support::Calendar::named("UTC"), 0).empty());
}

TEST(ChannelDashboardCopy, HoursRoundToOneDecimalHalvesAwayFromZero)
{
    struct Case {
        double hours;
        const char* label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases {
        { 2.0, "2h" },
        { 2.04, "2h" },
        { 2.05, "2.1h" },
        { 0.449, "0.4h" },
        { 0.0, "0h" },
        { 0.04, "0h" },
        { 12.5, "12.5h" },
        { 3.75, "3.8h" },
        { 12.04, "12h" },
        { 1234.96, "1235h" },
        { -0.04, "0h" },
        { -2.05, "-2.1h" },
        { 1e15, "1000000000000000h" },
        { 1.5e15, "\u2014" },
        { nan, "\u2014" },
        { infinity, "\u2014" },
        { -infinity, "\u2014" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelDashboardCopy::dashboardHoursLabel(c.hours), c.label) << c.hours;
    }
}

TEST(ChannelDashboardCopy, TheCallTasksLineAndItsShareOfTheBar)
{
    struct Case {
        std::int64_t total;
        std::int64_t done;
        const char* line;
        double fraction;
    };
    const std::vector<Case> cases {
        { 5, 3, "3 of 5 call tasks done", 0.6 },
        { 0, 0, "0 of 0 call tasks done", 0.0 },
        { 0, 2, "2 of 0 call tasks done", 0.0 },
        { 2, 5, "5 of 2 call tasks done", 1.0 },
        { 4, -1, "-1 of 4 call tasks done", 0.0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelDashboardCopy::callTasksLabel(c.total, c.done), c.line);
        EXPECT_DOUBLE_EQ(ChannelDashboardCopy::callTasksProgress(c.total, c.done), c.fraction) << c.line;
    }
    EXPECT_EQ(CorvelleUI::DashboardCharts::clampedFraction(-0.5), 0.0);
    EXPECT_EQ(CorvelleUI::DashboardCharts::clampedFraction(1.7), 1.0);
    EXPECT_EQ(CorvelleUI::DashboardCharts::clampedFraction(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(ChannelDashboardCopy, TheWeekChartsPeakHeightsAndSpokenSeries)
{
    struct Case {
        std::vector<std::int64_t> counts;
        bool hasMeetings;
        std::optional<std::size_t> peak;
        std::vector<double> heights;
        const char* label;
    };
    const std::vector<Case> cases {
        // The first of two equal largest weeks is the peak; the other reaches the top as well.
        { { 0, 3, 3, 1 }, true, 1, { 3, 48, 48, 16 }, "Meetings per week: 0, 3, 3, 1." },
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, false, std::nullopt, { 3, 3, 3, 3, 3, 3, 3, 3 },
            "No meetings in the last 8 weeks." },
        { {}, false, std::nullopt, {}, "No meetings in the last 8 weeks." },
        // A largest count of 1 gives every week with a meeting the full height.
        { { 1, 0, 1 }, true, 0, { 48, 3, 48 }, "Meetings per week: 1, 0, 1." },
        { { 0, 2, 1, 0, 3, 0, 0, 1 }, true, 4, { 3, 32, 16, 3, 48, 3, 3, 16 },
            "Meetings per week: 0, 2, 1, 0, 3, 0, 0, 1." },
    };
    for (const auto& c : cases) {
        const auto layout = DashboardBarLayout::of(c.counts);
        EXPECT_EQ(layout.hasMeetings, c.hasMeetings) << c.label;
        EXPECT_EQ(layout.peak, c.peak) << c.label;
        ASSERT_EQ(layout.heights.size(), c.heights.size()) << c.label;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout.heights[i], c.heights[i]) << c.label << " #" << i;
        }
        EXPECT_EQ(ChannelDashboardCopy::weekSeriesLabel(c.counts), c.label);
    }
}

} // namespace
