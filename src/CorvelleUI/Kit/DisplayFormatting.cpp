#include "CorvelleUI/Kit/DisplayFormatting.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "ZibboCore/EnglishDates.h"

namespace CorvelleUI::DisplayFormatting {

std::string relativeTimeLabel(Support::Date date, Support::Date now, const Support::Calendar& calendar)
{
    const auto day = calendar.startOfDay(date);
    const auto today = calendar.startOfDay(now);
    const auto fields = calendar.fields(date);
    if (day == today) {
        const unsigned hour12 = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
        return fmt::format("{}:{:02} {}", hour12, fields.minute, fields.hour < 12 ? "AM" : "PM");
    }
    const auto yesterday = calendar.startOfDay(now, -1);
    if (yesterday != today && day == yesterday)
        return "Yesterday";
    return fmt::format("{} {}", ZibboCore::EnglishDates::monthAbbreviation(fields.month), fields.day);
}

std::string groupedNumberString(std::int64_t value)
{
    // The magnitude as unsigned, so that the most negative count has one too.
    const bool negative = value < 0;
    const std::uint64_t magnitude
        = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative)
        grouped += '-';
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0)
            grouped += ',';
        grouped += digits[index];
    }
    return grouped;
}

std::string hoursMinutesLabel(double seconds)
{
    // Beyond this many minutes (some nineteen billion years) a duration is no real take; the
    // label stops growing rather than overflow.
    constexpr double largestMinutes = 1e16;
    const double minutesExact = std::isfinite(seconds) ? seconds / 60.0 : 0.0;
    const auto minutes
        = static_cast<std::int64_t>(std::round(std::fmax(-largestMinutes, std::fmin(largestMinutes, minutesExact))));
    if (minutes < 60)
        return fmt::format("{}m", minutes);
    return fmt::format("{}h {}m", minutes / 60, minutes % 60);
}

} // namespace CorvelleUI::DisplayFormatting
