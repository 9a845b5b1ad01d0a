#include "ChannelsKit/RoutinePeriod.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

namespace ChannelsKit::RoutinePeriod {

namespace chr = std::chrono;

namespace {

constexpr const char* shortMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
constexpr const char* fullMonths[] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };

chr::sys_days dayOf(Support::Date date)
{
    return chr::floor<chr::days>(date.timePoint());
}

std::string format(const char* pattern, int a, unsigned b, unsigned c = 0)
{
    char buffer[32];
    int length = std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return std::string(buffer, std::size_t(std::max(length, 0)));
}

std::string keyOfDay(RoutineKind kind, chr::sys_days day)
{
    chr::year_month_day ymd(day);
    switch (kind) {
    case RoutineKind::daily:
        return format("%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    case RoutineKind::monthly:
        return format("%04d-%02u", int(ymd.year()), unsigned(ymd.month()));
    case RoutineKind::weekly: {
        // The ISO week is the week of its Thursday, and belongs to that Thursday's year.
        unsigned weekday = chr::weekday(day).iso_encoding();
        chr::sys_days thursday = day + chr::days(4 - int(weekday));
        chr::year weekYear = chr::year_month_day(thursday).year();
        auto ordinal = (thursday - chr::sys_days(weekYear / chr::January / 1)).count();
        return format("%04d-W%02u", int(weekYear), unsigned(ordinal / 7 + 1));
    }
    }
    return {};
}

std::optional<long long> readInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool digits(std::string_view text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

std::string key(RoutineKind kind, Support::Date date)
{
    return keyOfDay(kind, dayOf(date));
}

std::string previousKey(RoutineKind kind, Support::Date date)
{
    chr::sys_days day = dayOf(date);
    switch (kind) {
    case RoutineKind::daily:
        return keyOfDay(kind, day - chr::days(1));
    case RoutineKind::weekly:
        return keyOfDay(kind, day - chr::days(7));
    case RoutineKind::monthly: {
        chr::year_month_day ymd(day);
        chr::year_month previous = chr::year_month(ymd.year(), ymd.month()) - chr::months(1);
        chr::day last = chr::year_month_day_last(previous.year(), chr::month_day_last(previous.month())).day();
        return keyOfDay(kind, chr::sys_days(previous / std::min(ymd.day(), last)));
    }
    }
    return {};
}

std::optional<std::string> dueKey(RoutineKind kind, const std::optional<std::string>& lastPosted, Support::Date now)
{
    std::string due = previousKey(kind, now);
    // A key of another kind does not sort against this one ("2024-W06" sorts after every day of
    // 2024), so it says nothing about what this kind has posted.
    if (!lastPosted || kindOfKey(*lastPosted) != kind)
        return due;
    if (*lastPosted < due)
        return due;
    return std::nullopt;
}

std::optional<RoutineKind> kindOfKey(std::string_view key)
{
    if (key.size() == 8 && digits(key, 0, 4) && key.substr(4, 2) == "-W" && digits(key, 6, 2))
        return RoutineKind::weekly;
    if (key.size() == 10 && digits(key, 0, 4) && key[4] == '-' && digits(key, 5, 2) && key[7] == '-'
        && digits(key, 8, 2))
        return RoutineKind::daily;
    if (key.size() == 7 && digits(key, 0, 4) && key[4] == '-' && digits(key, 5, 2))
        return RoutineKind::monthly;
    return std::nullopt;
}

std::string label(RoutineKind kind, std::string_view key)
{
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= key.size();) {
        std::size_t dash = key.find('-', start);
        std::size_t end = dash == std::string_view::npos ? key.size() : dash;
        if (end > start)
            pieces.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    auto month = [&](std::string_view piece) -> std::optional<int> {
        std::optional<long long> value = readInteger(piece);
        if (!value || *value < 1 || *value > 12)
            return std::nullopt;
        return int(*value);
    };
    switch (kind) {
    case RoutineKind::daily:
        if (pieces.size() == 3)
            if (std::optional<int> m = month(pieces[1]))
                if (std::optional<long long> day = readInteger(pieces[2]))
                    return std::string(shortMonths[*m - 1]) + " " + std::to_string(*day) + ", "
                        + std::string(pieces[0]);
        break;
    case RoutineKind::monthly:
        if (pieces.size() == 2)
            if (std::optional<int> m = month(pieces[1]))
                return std::string(fullMonths[*m - 1]) + " " + std::string(pieces[0]);
        break;
    case RoutineKind::weekly:
        if (pieces.size() == 2 && pieces[1].size() > 1 && pieces[1].front() == 'W')
            if (std::optional<long long> week = readInteger(pieces[1].substr(1)))
                return "Week " + std::to_string(*week) + ", " + std::string(pieces[0]);
        break;
    }
    return std::string(key);
}

} // namespace ChannelsKit::RoutinePeriod
