#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Support {

// A point in time with microsecond resolution. Microseconds survive a trip through REAL
// seconds (a double holds every microsecond count of the next few centuries exactly), so a
// date written to the database and read back compares equal to the one written.
class Date {
public:
    using Microseconds = std::chrono::microseconds;
    using TimePoint = std::chrono::sys_time<Microseconds>;

    constexpr Date() = default; // 1970-01-01T00:00:00Z
    constexpr explicit Date(TimePoint timePoint) : timePoint_(timePoint) {}

    static Date now();
    static Date fromSecondsSince1970(double seconds);
    static Date fromSecondsSince2001(double seconds);
    static constexpr Date fromMicrosecondsSince1970(std::int64_t micros)
    {
        return Date(TimePoint(Microseconds(micros)));
    }

    double secondsSince1970() const;
    double secondsSince2001() const;
    constexpr std::int64_t microsecondsSince1970() const { return timePoint_.time_since_epoch().count(); }
    constexpr TimePoint timePoint() const { return timePoint_; }

    // A new date this many seconds later (earlier when negative), rounded to the microsecond.
    Date addingSeconds(double seconds) const;
    // Seconds from `earlier` to this date (negative when `earlier` is later).
    double secondsSince(Date earlier) const;

    // RFC 3339 / ISO 8601 in UTC: "2026-12-16T18:09:19Z", with fractions
    // "2026-12-16T18:09:19.123Z" (milliseconds) or microseconds on request.
    std::string iso8601() const;
    std::string iso8601WithFractionalSeconds() const;
    std::string iso8601WithMicroseconds() const;

    // Strict reading of "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM|±HHMM)". A missing zone,
    // an out-of-range field or trailing text gives no value. Fractions beyond microseconds
    // are rounded to the nearest microsecond.
    static std::optional<Date> parseIso8601(std::string_view text);

    constexpr auto operator<=>(const Date&) const = default;

private:
    TimePoint timePoint_{};
};

// The local calendar's view of a date, in one time zone (the system's, or one named).
struct CalendarFields {
    int year = 1970;
    unsigned month = 1;   // 1...12
    unsigned day = 1;     // 1...31
    unsigned hour = 0;    // 0...23
    unsigned minute = 0;  // 0...59
    unsigned second = 0;  // 0...59
    unsigned weekday = 5; // 1 = Sunday ... 7 = Saturday
    std::int64_t microsecond = 0;

    bool operator==(const CalendarFields&) const = default;
};

class Calendar {
public:
    // The user's zone: $TZ when it names a known zone, else the system's.
    static Calendar current();
    // A zone by its IANA name ("Europe/Berlin"); throws std::runtime_error when unknown.
    static Calendar named(std::string_view zoneName);

    std::string zoneName() const;
    CalendarFields fields(Date date) const;
    // The first instant of the local day that holds `date` (midnight, or the first existing
    // local time on a day whose midnight a daylight-saving change skips).
    Date startOfDay(Date date) const;
    // The start of the local day `days` days after the one that holds `date`.
    Date startOfDay(Date date, int addingDays) const;
    // The instant of a local wall-clock time; a skipped time maps forward, a repeated one to
    // its first occurrence.
    Date date(int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
              unsigned second = 0) const;
    // Whole local days from the day of `from` to the day of `to` (negative when earlier).
    int daysBetween(Date from, Date to) const;
    // "YYYY-MM-DD" of the local day.
    std::string dayKey(Date date) const;

private:
    explicit Calendar(const void* zone) : zone_(zone) {}
    const void* zone_; // const date::time_zone*
};

// A date in JSON is a number of seconds since 2001-01-01T00:00:00Z.
void to_json(nlohmann::ordered_json& json, const Date& date);
void from_json(const nlohmann::ordered_json& json, Date& date);

} // namespace Support

template <>
struct std::hash<Support::Date> {
    std::size_t operator()(const Support::Date& date) const noexcept
    {
        return std::hash<std::int64_t>{}(date.microsecondsSince1970());
    }
};
