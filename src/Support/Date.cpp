#include "Support/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <date/date.h>
#include <date/tz.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Support {

namespace {

using std::chrono::microseconds;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr std::int64_t kSeconds1970To2001 = 978'307'200;

// The whole span of representable dates, in microseconds: any sum of a date and a step of at
// most this size fits in 64 bits before it is clamped.
constexpr std::int64_t kSpanMicros = Date::latestMicrosecondsSince1970 - Date::earliestMicrosecondsSince1970;

// Seconds as microseconds, rounded and saturated at ±kSpanMicros (llround of a value beyond
// 64 bits has no defined result); NaN gives 0.
std::int64_t roundToMicros(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double micros = std::clamp(seconds * static_cast<double>(kMicrosPerSecond), -static_cast<double>(kSpanMicros),
        static_cast<double>(kSpanMicros));
    return static_cast<std::int64_t>(std::llround(micros));
}

// The microseconds since 1970 of `seconds` counted from an epoch `epochSeconds` after 1970,
// when they lie within [earliest, latest]: from the first second of the year 0000 to the first
// second of the year 10000, which is the latest date as a double of seconds rounds it (and is
// clamped back to it).
std::optional<std::int64_t> checkedMicros(double seconds, std::int64_t epochSeconds)
{
    constexpr double firstSecond = Date::earliestMicrosecondsSince1970 / kMicrosPerSecond;
    constexpr double endSecond = (Date::latestMicrosecondsSince1970 + 1) / kMicrosPerSecond;
    const double since1970 = seconds + static_cast<double>(epochSeconds);
    if (!(since1970 >= firstSecond && since1970 <= endSecond))
        return std::nullopt;
    return std::clamp(roundToMicros(seconds) + epochSeconds * kMicrosPerSecond, Date::earliestMicrosecondsSince1970,
        Date::latestMicrosecondsSince1970);
}

const date::time_zone* zoneOf(const void* zone)
{
    return static_cast<const date::time_zone*>(zone);
}

// Reads exactly `count` ASCII digits at `pos`; advances `pos`.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

Date Date::now()
{
    return Date(std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now()));
}

Date Date::fromSecondsSince1970(double seconds)
{
    return fromMicrosecondsSince1970(roundToMicros(seconds));
}

Date Date::fromSecondsSince2001(double seconds)
{
    return fromMicrosecondsSince1970(roundToMicros(seconds) + kSeconds1970To2001 * kMicrosPerSecond);
}

std::optional<Date> Date::checkedFromSecondsSince1970(double seconds)
{
    if (auto micros = checkedMicros(seconds, 0))
        return fromMicrosecondsSince1970(*micros);
    return std::nullopt;
}

std::optional<Date> Date::checkedFromSecondsSince2001(double seconds)
{
    if (auto micros = checkedMicros(seconds, kSeconds1970To2001))
        return fromMicrosecondsSince1970(*micros);
    return std::nullopt;
}

double Date::secondsSince1970() const
{
    return static_cast<double>(microsecondsSince1970()) / static_cast<double>(kMicrosPerSecond);
}

double Date::secondsSince2001() const
{
    return static_cast<double>(microsecondsSince1970() - kSeconds1970To2001 * kMicrosPerSecond)
        / static_cast<double>(kMicrosPerSecond);
}

Date Date::addingSeconds(double seconds) const
{
    return fromMicrosecondsSince1970(microsecondsSince1970() + roundToMicros(seconds));
}

double Date::secondsSince(Date earlier) const
{
    return static_cast<double>(microsecondsSince1970() - earlier.microsecondsSince1970())
        / static_cast<double>(kMicrosPerSecond);
}

std::string Date::iso8601() const
{
    return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(timePoint_));
}

std::string Date::iso8601WithFractionalSeconds() const
{
    return date::format("%FT%TZ", std::chrono::floor<std::chrono::milliseconds>(timePoint_));
}

std::string Date::iso8601WithMicroseconds() const
{
    return date::format("%FT%TZ", timePoint_);
}

std::optional<Date> Date::parseIso8601(std::string_view text)
{
    std::size_t pos = 0;
    auto year = digits(text, pos, 4);
    if (!year || !expect(text, pos, '-'))
        return std::nullopt;
    auto month = digits(text, pos, 2);
    if (!month || !expect(text, pos, '-'))
        return std::nullopt;
    auto day = digits(text, pos, 2);
    if (!day || pos >= text.size() || (text[pos] != 'T' && text[pos] != 't'))
        return std::nullopt;
    ++pos;
    auto hour = digits(text, pos, 2);
    if (!hour || !expect(text, pos, ':'))
        return std::nullopt;
    auto minute = digits(text, pos, 2);
    if (!minute || !expect(text, pos, ':'))
        return std::nullopt;
    auto second = digits(text, pos, 2);
    if (!second)
        return std::nullopt;

    std::int64_t micros = 0;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        std::size_t start = pos;
        double fraction = 0;
        double scale = 0.1;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        micros = std::llround(fraction * kMicrosPerSecond);
    }

    if (pos >= text.size())
        return std::nullopt; // no zone
    std::int64_t offsetSeconds = 0;
    char zone = text[pos];
    if (zone == 'Z' || zone == 'z') {
        ++pos;
    } else if (zone == '+' || zone == '-') {
        ++pos;
        auto offsetHours = digits(text, pos, 2);
        if (!offsetHours)
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':')
            ++pos;
        auto offsetMinutes = digits(text, pos, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (zone == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    if (*hour > 23 || *minute > 59 || *second > 60) // 60: a leap second, read as the next second
        return std::nullopt;
    auto ymd = date::year(*year) / date::month(static_cast<unsigned>(*month)) / date::day(static_cast<unsigned>(*day));
    if (!ymd.ok())
        return std::nullopt;
    std::int64_t seconds = static_cast<std::int64_t>(date::sys_days(ymd).time_since_epoch().count()) * 86400
        + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
    const std::int64_t total = seconds * kMicrosPerSecond + micros;
    if (total < earliestMicrosecondsSince1970 || total > latestMicrosecondsSince1970)
        return std::nullopt;
    return fromMicrosecondsSince1970(total);
}

Calendar Calendar::current()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view name(tz);
        if (name.front() == ':')
            name.remove_prefix(1);
        try {
            return named(name);
        } catch (const std::exception&) {
            // fall through to the system zone
        }
    }
    try {
        return Calendar(date::current_zone());
    } catch (const std::exception&) {
        return Calendar(date::locate_zone("UTC"));
    }
}

Calendar Calendar::named(std::string_view zoneName)
{
    return Calendar(date::locate_zone(zoneName));
}

std::string Calendar::zoneName() const
{
    return std::string(zoneOf(zone_)->name());
}

CalendarFields Calendar::fields(Date value) const
{
    auto local = zoneOf(zone_)->to_local(value.timePoint());
    auto days = date::floor<date::days>(local);
    date::year_month_day ymd(days);
    date::hh_mm_ss<microseconds> time(local - days);
    CalendarFields result;
    result.year = static_cast<int>(ymd.year());
    result.month = static_cast<unsigned>(ymd.month());
    result.day = static_cast<unsigned>(ymd.day());
    result.hour = static_cast<unsigned>(time.hours().count());
    result.minute = static_cast<unsigned>(time.minutes().count());
    result.second = static_cast<unsigned>(time.seconds().count());
    result.microsecond = time.subseconds().count();
    result.weekday = date::weekday(days).c_encoding() + 1;
    return result;
}

namespace {

Date localToDate(const date::time_zone* zone, date::local_time<microseconds> local)
{
    auto info = zone->get_info(local);
    switch (info.result) {
    case date::local_info::unique:
        return Date(date::sys_time<microseconds>(local.time_since_epoch() - info.first.offset));
    case date::local_info::ambiguous:
        return Date(date::sys_time<microseconds>(local.time_since_epoch() - info.first.offset));
    case date::local_info::nonexistent:
        // The wall-clock time falls in a gap: the gap's end is the first instant that exists.
        return Date(std::chrono::time_point_cast<microseconds>(info.second.begin));
    }
    return Date();
}

} // namespace

Date Calendar::startOfDay(Date value) const
{
    return startOfDay(value, 0);
}

Date Calendar::startOfDay(Date value, int addingDays) const
{
    auto local = zoneOf(zone_)->to_local(value.timePoint());
    auto day = date::floor<date::days>(local) + date::days(addingDays);
    return localToDate(zoneOf(zone_), date::local_time<microseconds>(day));
}

Date Calendar::date(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) const
{
    auto days = date::local_days(date::year(year) / date::month(month) / date::day(day));
    auto local = date::local_time<microseconds>(days) + std::chrono::hours(hour) + std::chrono::minutes(minute)
        + std::chrono::seconds(second);
    return localToDate(zoneOf(zone_), local);
}

int Calendar::daysBetween(Date from, Date to) const
{
    auto a = date::floor<date::days>(zoneOf(zone_)->to_local(from.timePoint()));
    auto b = date::floor<date::days>(zoneOf(zone_)->to_local(to.timePoint()));
    return static_cast<int>((b - a).count());
}

std::string Calendar::dayKey(Date value) const
{
    auto f = fields(value);
    return fmt::format("{:04}-{:02}-{:02}", f.year, f.month, f.day);
}

void to_json(nlohmann::ordered_json& json, const Date& value)
{
    json = value.secondsSince2001();
}

void from_json(const nlohmann::ordered_json& json, Date& value)
{
    if (!json.is_number())
        throw nlohmann::ordered_json::type_error::create(302, "a date must be a number", &json);
    auto date = Date::checkedFromSecondsSince2001(json.get<double>());
    if (!date)
        throw nlohmann::ordered_json::out_of_range::create(406, "a date must lie in the years 0000 to 9999", &json);
    value = *date;
}

} // namespace Support
