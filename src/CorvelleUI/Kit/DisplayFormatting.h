#pragma once

#include <cstdint>
#include <string>

#include "Support/Date.h"

// How every hub page writes times, counts and durations: in American English whatever the
// user's locale, each call on its own (nothing is cached).
namespace CorvelleUI::DisplayFormatting {

// When `date` was, against `now`, in the calendar's zone: "9:05 AM" on the same calendar day,
// "Yesterday" on the day before, else "Mar 5" (no year, also for other years and for dates
// after now).
std::string relativeTimeLabel(Support::Date date, Support::Date now, const Support::Calendar& calendar);

// The count with thousands separators: "1,234,567", "-1,234", "0".
std::string groupedNumberString(std::int64_t value);

// A duration as hours and minutes, the minutes rounded half away from zero: "0m", "45m",
// "1h 0m", "26h 3m" (hours are never split into days). A duration that is not a number reads
// as 0 seconds.
std::string hoursMinutesLabel(double seconds);

} // namespace CorvelleUI::DisplayFormatting
