#include "ZibboCore/EnglishDates.h"

#include <array>

#include <fmt/format.h>

namespace ZibboCore::EnglishDates {

namespace {

constexpr std::array<std::string_view, 12> months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
    "Oct", "Nov", "Dec" };
constexpr std::array<std::string_view, 7> weekdays { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
    "Saturday" };

} // namespace

std::string_view monthAbbreviation(unsigned month)
{
    return month >= 1 && month <= 12 ? months[month - 1] : std::string_view();
}

std::string_view weekdayName(unsigned weekday)
{
    return weekday >= 1 && weekday <= 7 ? weekdays[weekday - 1] : std::string_view();
}

std::string dayMonthYear(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return fmt::format("{:02} {} {:04}", fields.day, monthAbbreviation(fields.month), fields.year);
}

std::string weekdayAndDay(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return fmt::format("{}, {:04}-{:02}-{:02}", weekdayName(fields.weekday), fields.year, fields.month, fields.day);
}

std::string monthDayTime(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const unsigned hour12 = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
    return fmt::format("{} {}, {}:{:02} {}", monthAbbreviation(fields.month), fields.day, hour12, fields.minute,
        fields.hour < 12 ? "AM" : "PM");
}

} // namespace ZibboCore::EnglishDates
