#include "DateFilter.h"

#include <algorithm>

namespace CorvelleUI {

QDateTime toQDateTime(Support::Date date)
{
    return QDateTime::fromMSecsSinceEpoch(date.microsecondsSince1970() / 1000);
}

Support::Date fromQDateTime(const QDateTime& dateTime)
{
    return Support::Date::fromMicrosecondsSince1970(dateTime.toMSecsSinceEpoch() * 1000);
}

QDateTime DateFilter::fromDateTime() const
{
    return toQDateTime(from_);
}

QDateTime DateFilter::toDateTime() const
{
    return toQDateTime(to_);
}

Support::Date DateFilter::endOfDay(Support::Date date, const Support::Calendar& calendar)
{
    const auto start = calendar.startOfDay(date);
    const auto nextStart = calendar.startOfDay(date, 1);
    // At the end of the calendar's years there is no next day to step back from.
    if (nextStart <= start)
        return date;
    return nextStart.addingSeconds(-1);
}

std::optional<DateRange> DateFilter::range(Support::Date now, const Support::Calendar& calendar) const
{
    const auto daysBack = [&](int days) {
        const auto today = calendar.startOfDay(now);
        const auto start = calendar.startOfDay(now, -days);
        return DateRange { start <= today ? start : today, endOfDay(now, calendar) };
    };
    switch (case_) {
    case Case::all:
        return std::nullopt;
    case Case::today:
        return daysBack(0);
    case Case::last7:
        return daysBack(6);
    case Case::last30:
        return daysBack(29);
    case Case::custom:
        return DateRange { std::min(calendar.startOfDay(from_), calendar.startOfDay(to_)),
            std::max(endOfDay(from_, calendar), endOfDay(to_, calendar)) };
    }
    return std::nullopt;
}

bool DateFilter::contains(Support::Date date, Support::Date now, const Support::Calendar& calendar) const
{
    const auto admitted = range(now, calendar);
    return !admitted || (admitted->lower <= date && date <= admitted->upper);
}

bool DateFilter::operator==(const DateFilter& other) const
{
    if (case_ != other.case_)
        return false;
    return case_ != Case::custom || (from_ == other.from_ && to_ == other.to_);
}

} // namespace CorvelleUI
