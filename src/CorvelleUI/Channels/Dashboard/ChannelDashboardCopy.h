#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChannelsKit/DashboardSnapshot.h"
#include "Support/Date.h"

namespace CorvelleUI {

// One row of the dashboard's "Per person" list.
struct DashboardPersonRow {
    std::string userID;
    std::string name;
    std::string initials;
    std::int64_t open = 0;
    std::int64_t done = 0;
    std::int64_t overdue = 0;

    bool operator==(const DashboardPersonRow&) const = default;
};

} // namespace CorvelleUI

// The dashboard tab's fixed texts and the functions that turn its figures into what it shows.
// Pure; any thread.
namespace CorvelleUI::ChannelDashboardCopy {

inline constexpr const char* policyOffText = "The Dashboard is off for members here.";
inline constexpr const char* failedText = "Couldn't load the dashboard.";
inline constexpr const char* retryTitle = "Retry";
inline constexpr const char* emptyText = "Numbers appear as the channel starts meeting.";
inline constexpr const char* allTimeTitle = "All time";
inline constexpr const char* meetingsTitle = "Meetings";
inline constexpr const char* sidesSharedTitle = "Sides shared";
inline constexpr const char* hoursTranscribedTitle = "Hours transcribed";
inline constexpr const char* timeSavedTitle = "Time saved";
inline constexpr const char* timeSavedNote = "Estimated at 30% of transcribed time.";
inline constexpr const char* weeklyMeetingsTitle = "Meetings";
inline constexpr const char* effectivenessTitle = "Effectiveness";
inline constexpr const char* perPersonTitle = "Per person";
inline constexpr const char* noTasksText = "No one has tasks yet.";
inline constexpr const char* yourNumbersTitle = "Your numbers";
inline constexpr const char* scopeLimitedText = "Showing your numbers \u2014 the channel policy limits member view.";
inline constexpr const char* noMeetingsText = "No meetings in the last 8 weeks.";
// What the hours cards show for a figure no clock could give (not finite, or out of range).
inline constexpr const char* unknownHoursText = "\u2014";

// The Mondays 00:00 of `count` weeks ending with the one holding `reference`, oldest first,
// Monday whatever the zone's custom.
std::vector<Support::Date> weekStarts(Support::Date reference, const Support::Calendar& calendar, int count);
// Hours to one decimal, halves away from zero: "12h", "12.5h", "0h"; "—" for a value that is
// not finite or too large to count.
std::string dashboardHoursLabel(double hours);
// "3 of 5 call tasks done".
std::string callTasksLabel(std::int64_t total, std::int64_t done);
// done ÷ total within 0 … 1; 0 when nothing was born from calls.
double callTasksProgress(std::int64_t total, std::int64_t done);
// "Meetings per week: 0, 2, 1." or the no-meetings sentence.
std::string weekSeriesLabel(const std::vector<std::int64_t>& counts);
// "ops: 3 open, 1 done, 0 overdue".
std::string personAccessibleLabel(const DashboardPersonRow& row);
// "Design: 1 meetings".
std::string typeAccessibleLabel(const ChannelsKit::DashboardSnapshot::TypeCount& type);
// The chip tint of an overdue count: "alarm" from 1, else "tertiary".
std::string overdueTint(std::int64_t overdue);

} // namespace CorvelleUI::ChannelDashboardCopy
