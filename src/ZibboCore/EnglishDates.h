#pragma once

#include <string>
#include <string_view>

#include "Support/Date.h"

// Dates written for the language model and for exported conversations, in English whatever
// the user's locale (the names the POSIX locale gives), each in the zone of the calendar given.
namespace ZibboCore::EnglishDates {

// "Jan" ... "Dec" for months 1...12.
std::string_view monthAbbreviation(unsigned month);
// "Sunday" ... "Saturday" for weekdays 1 (Sunday) ... 7.
std::string_view weekdayName(unsigned weekday);

// "05 Mar 2026".
std::string dayMonthYear(Support::Date date, const Support::Calendar& calendar);
// "Thursday, 2026-03-05".
std::string weekdayAndDay(Support::Date date, const Support::Calendar& calendar);
// "Mar 5, 2:07 PM": day without a leading zero, hour on the 12-hour clock without one.
std::string monthDayTime(Support::Date date, const Support::Calendar& calendar);

} // namespace ZibboCore::EnglishDates
