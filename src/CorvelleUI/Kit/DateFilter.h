#pragma once

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Support/Date.h"

namespace CorvelleUI {

// The closed range of instants a date filter admits, both bounds included.
struct DateRange {
    Support::Date lower;
    Support::Date upper;

    bool operator==(const DateRange&) const = default;
};

// The date range a hub list is narrowed to: everything, today, the last 7 or 30 days (today
// included), or the whole days from one date to another. A plain value: the date filter bar
// writes it, the list's model keeps it and asks it which rows to show. Day boundaries always
// come from the calendar handed in, so a day across a daylight-saving change is still one day.
class DateFilter {
    Q_GADGET
    QML_VALUE_TYPE(dateFilter)
    Q_PROPERTY(Case kind READ kind)
    // A custom range's dates as given; for any other filter the start of 1970.
    Q_PROPERTY(QDateTime from READ fromDateTime)
    Q_PROPERTY(QDateTime to READ toDateTime)
    Q_PROPERTY(bool isFiltering READ isFiltering)
    Q_PROPERTY(bool isCustom READ isCustom)

public:
    enum class Case { custom, all, today, last7, last30 };
    Q_ENUM(Case)

    DateFilter() = default;
    static DateFilter all() { return DateFilter(Case::all); }
    static DateFilter today() { return DateFilter(Case::today); }
    static DateFilter last7() { return DateFilter(Case::last7); }
    static DateFilter last30() { return DateFilter(Case::last30); }
    // The whole days from `from`'s to `to`'s, in either order.
    static DateFilter custom(Support::Date from, Support::Date to) { return DateFilter(Case::custom, from, to); }

    Case kind() const { return case_; }
    Support::Date from() const { return from_; }
    Support::Date to() const { return to_; }
    QDateTime fromDateTime() const;
    QDateTime toDateTime() const;
    // True for every filter but `all`.
    bool isFiltering() const { return case_ != Case::all; }
    bool isCustom() const { return case_ == Case::custom; }

    // What the filter admits at `now` in `calendar`; none for `all`.
    std::optional<DateRange> range(Support::Date now, const Support::Calendar& calendar) const;
    // Whether `date` lies in `range` (always, for `all`).
    bool contains(Support::Date date, Support::Date now, const Support::Calendar& calendar) const;

    // The same case, and for custom ranges the same two instants (not merely the same days).
    bool operator==(const DateFilter& other) const;
    Q_INVOKABLE bool equals(const DateFilter& other) const { return *this == other; }

    // The last whole second of `date`'s day: its start plus one day less one second.
    static Support::Date endOfDay(Support::Date date, const Support::Calendar& calendar);

private:
    explicit DateFilter(Case kind, Support::Date from = {}, Support::Date to = {})
        : case_(kind)
        , from_(from)
        , to_(to)
    {
    }

    Case case_ = Case::all;
    Support::Date from_;
    Support::Date to_;
};

// A Support::Date as Qt's date (milliseconds) and back.
QDateTime toQDateTime(Support::Date date);
Support::Date fromQDateTime(const QDateTime& dateTime);

} // namespace CorvelleUI

Q_DECLARE_METATYPE(CorvelleUI::DateFilter)
