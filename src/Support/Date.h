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
//
// A date lies in the years 0000 to 9999: from `earliest()` (0000-01-01T00:00:00Z) to
// `latest()` (9999-12-31T23:59:59.999999Z), the dates an ISO 8601 text of four year digits
// names. Every constructor and every arithmetic step clamps into that range, so no count of
// seconds or microseconds, however large, wraps around; the `checked…` readers refuse what
// lies outside instead, for decoders that must report such a value.
class Date {
public:
    using Microseconds = std::chrono::microseconds;
    using TimePoint = std::chrono::sys_time<Microseconds>;

    static constexpr std::int64_t earliestMicrosecondsSince1970 = -62'167'219'200'000'000;
    static constexpr std::int64_t latestMicrosecondsSince1970 = 253'402'300'799'999'999;

    constexpr Date() = default; // 1970-01-01T00:00:00Z
    constexpr explicit Date(TimePoint timePoint)
        : timePoint_(TimePoint(Microseconds(clampedMicros(timePoint.time_since_epoch().count()))))
    {
    }

    static constexpr Date earliest() { return fromMicrosecondsSince1970(earliestMicrosecondsSince1970); }
    static constexpr Date latest() { return fromMicrosecondsSince1970(latestMicrosecondsSince1970); }

    static Date now();
    // Rounded to the microsecond and clamped into [earliest, latest]; NaN gives 1970-01-01.
    static Date fromSecondsSince1970(double seconds);
    static Date fromSecondsSince2001(double seconds);
    // Rounded to the microsecond; none for NaN, an infinity or a count outside
    // [earliest, latest].
    static std::optional<Date> checkedFromSecondsSince1970(double seconds);
    static std::optional<Date> checkedFromSecondsSince2001(double seconds);
    // Clamped into [earliest, latest].
    static constexpr Date fromMicrosecondsSince1970(std::int64_t micros)
    {
        return Date(TimePoint(Microseconds(micros)));
    }

    double secondsSince1970() const;
    double secondsSince2001() const;
    constexpr std::int64_t microsecondsSince1970() const { return timePoint_.time_since_epoch().count(); }
    constexpr TimePoint timePoint() const { return timePoint_; }

    // A new date this many seconds later (earlier when negative), rounded to the microsecond
    // and clamped into [earliest, latest].
    Date addingSeconds(double seconds) const;
    // Seconds from `earlier` to this date (negative when `earlier` is later).
    double secondsSince(Date earlier) const;

    // RFC 3339 / ISO 8601 in UTC: "2026-12-16T18:09:19Z", with fractions
    // "2026-12-16T18:09:19.123Z" (milliseconds) or microseconds on request.
    std::string iso8601() const;
    std::string iso8601WithFractionalSeconds() const;
    std::string iso8601WithMicroseconds() const;

    // Strict reading of "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM|±HHMM)". A missing zone,
    // an out-of-range field, trailing text or a zone offset that moves the instant out of
    // [earliest, latest] gives no value. Fractions beyond microseconds are rounded to the
    // nearest microsecond.
    static std::optional<Date> parseIso8601(std::string_view text);

    constexpr auto operator<=>(const Date&) const = default;

private:
    static constexpr std::int64_t clampedMicros(std::int64_t micros)
    {
        return micros < earliestMicrosecondsSince1970 ? earliestMicrosecondsSince1970
            : micros > latestMicrosecondsSince1970    ? latestMicrosecondsSince1970
                                                      : micros;
    }

    TimePoint timePoint_ {};
};

// The local calendar's view of a date, in one time zone (the system's, or one named).
struct CalendarFields {
    int year = 1970;
    unsigned month = 1; // 1...12
    unsigned day = 1; // 1...31
    unsigned hour = 0; // 0...23
    unsigned minute = 0; // 0...59
    unsigned second = 0; // 0...59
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
    Date date(
        int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0, unsigned second = 0) const;
    // Whole local days from the day of `from` to the day of `to` (negative when earlier).
    int daysBetween(Date from, Date to) const;
    // "YYYY-MM-DD" of the local day.
    std::string dayKey(Date date) const;

private:
    explicit Calendar(const void* zone)
        : zone_(zone)
    {
    }
    const void* zone_; // const date::time_zone*
};

// A date in JSON is a number of seconds since 2001-01-01T00:00:00Z. Reading throws
// nlohmann's type_error for a value that is not a number and its out_of_range for a number
// outside [Date::earliest(), Date::latest()].
void to_json(nlohmann::ordered_json& json, const Date& date);
void from_json(const nlohmann::ordered_json& json, Date& date);

} // namespace Support

template <> struct std::hash<Support::Date> {
    std::size_t operator()(const Support::Date& date) const noexcept
    {
        return std::hash<std::int64_t> {}(date.microsecondsSince1970());
    }
};
