#include "CorvelleUI/Channels/Dashboard/ChannelDashboardCopy.h"

#include <algorithm>
#include <cmath>

namespace CorvelleUI::ChannelDashboardCopy {

std::vector<Support::Date> weekStarts(Support::Date reference, const Support::Calendar& calendar, int count)
{
    const auto day = calendar.startOfDay(reference);
    // Sunday is weekday 1: back to the Monday of its week, six days earlier.
    const int back = static_cast<int>((calendar.fields(day).weekday + 5) % 7);
    const auto monday = calendar.startOfDay(day, -back);
    std::vector<Support::Date> starts;
    starts.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = count - 1; k >= 0; --k) {
        starts.push_back(calendar.startOfDay(monday, -7 * k));
    }
    return starts;
}

std::string dashboardHoursLabel(double hours)
{
    if (!std::isfinite(hours) || std::fabs(hours) > 1e15) {
        return unknownHoursText;
    }
    // Tenths as a whole number, so the text never depends on the process's number locale.
    const auto tenths = static_cast<std::int64_t>(std::round(hours * 10));
    if (tenths % 10 == 0) {
        return std::to_string(tenths / 10) + "h";
    }
    const auto magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10) + "h";
}

std::string callTasksLabel(std::int64_t total, std::int64_t done)
{
    return std::to_string(done) + " of " + std::to_string(total) + " call tasks done";
}

double callTasksProgress(std::int64_t total, std::int64_t done)
{
    if (total < 1) {
        return 0;
    }
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

std::string weekSeriesLabel(const std::vector<std::int64_t>& counts)
{
    if (std::none_of(counts.begin(), counts.end(), [](std::int64_t count) { return count >= 1; })) {
        return noMeetingsText;
    }
    std::string label = "Meetings per week: ";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        label += (i == 0 ? "" : ", ") + std::to_string(counts[i]);
    }
    return label + ".";
}

std::string personAccessibleLabel(const DashboardPersonRow& row)
{
    return row.name + ": " + std::to_string(row.open) + " open, " + std::to_string(row.done) + " done, "
        + std::to_string(row.overdue) + " overdue";
}

std::string typeAccessibleLabel(const ChannelsKit::DashboardSnapshot::TypeCount& type)
{
    return type.type + ": " + std::to_string(type.count) + " meetings";
}

std::string overdueTint(std::int64_t overdue)
{
    return overdue >= 1 ? "alarm" : "tertiary";
}

} // namespace CorvelleUI::ChannelDashboardCopy
