#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ChannelsKit/ReportRows.h"
#include "Support/Date.h"

// The keys of the calendar periods scheduled reports are posted for: "2024-03-05", "2024-W05" and
// "2024-03", in the ISO calendar on UTC wall-clock time, never the user's zone. Keys of one kind
// sort in time order as plain text. Pure; any thread.
namespace ChannelsKit::RoutinePeriod {

std::string key(RoutineKind kind, Support::Date date);
// The key of the period just before the one holding `date`; a month step that lands on a day the
// shorter month lacks ends on that month's last day.
std::string previousKey(RoutineKind kind, Support::Date date);
// The period that ended last, unless `lastPosted` already is it or a later one of the same kind.
// A last posted key of another kind (the kit's schedule changed) counts as nothing posted.
std::optional<std::string> dueKey(RoutineKind kind, const std::optional<std::string>& lastPosted, Support::Date now);
// The kind a whole key's shape of ASCII digits denotes; none for any other text.
std::optional<RoutineKind> kindOfKey(std::string_view key);
// "Mar 5, 2024", "Week 5, 2024", "March 2024"; a key that does not read as the kind comes back
// unchanged.
std::string label(RoutineKind kind, std::string_view key);

} // namespace ChannelsKit::RoutinePeriod
