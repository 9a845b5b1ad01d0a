#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Store/RecordingStore.h"
#include "Support/Date.h"

// The month page's figures, computed from the store's tallies alone: the words dictated on each
// day of the current month, three records over the whole history and the weeks since the
// companion's adoption. Pure; any thread. Every day, month and label follows the calendar's zone.
namespace CorvelleUI::MonthStatsRules {

struct PersonalRecord {
    // "chattiest", "meeting" or "word10k".
    std::string id;
    std::string title;
    std::string value;

    bool operator==(const PersonalRecord&) const = default;
};

struct MonthStats {
    // One entry per day of the current month, index 0 = day 1.
    std::vector<std::int64_t> dayWords;
    std::int64_t monthWords = 0;
    // "March".
    std::string monthLabel;
    // The month's first instant; the earliest date when there is no month.
    Support::Date monthStart = Support::Date::earliest();
    // At most three, always in the order chattiest, meeting, word10k.
    std::vector<PersonalRecord> records;
    std::int64_t weeksTogether = 0;
    std::string weeksTogetherLabel;

    bool operator==(const MonthStats&) const = default;
};

// The figures from every dictation's and every call's tally (any order; other kinds are left
// out), the adoption date when there is one, now and the calendar.
MonthStats makeStats(const std::vector<Store::RecordingTally>& dictations,
    const std::vector<Store::RecordingTally>& calls, const std::optional<Support::Date>& adoptedAt, Support::Date now,
    const Support::Calendar& calendar);

// The month holding `date`: its first instant and the next month's.
struct MonthRange {
    Support::Date start;
    Support::Date end;
};
MonthRange monthContaining(Support::Date date, const Support::Calendar& calendar);

// "March": the English name of the month holding `date`.
std::string monthNameLabel(Support::Date date, const Support::Calendar& calendar);
// "Mar 3".
std::string shortDayLabel(Support::Date date, const Support::Calendar& calendar);
// "Mar 4, 2025".
std::string fullDayLabel(Support::Date date, const Support::Calendar& calendar);
// "your first week together", "1 week together", "2 weeks together".
std::string weeksTogetherText(std::int64_t weeks);

// The first day holding the month's highest count, none when no day has a word.
std::optional<std::size_t> chattiestDayIndex(const std::vector<std::int64_t>& dayWords);
// "Words day by day in March: 12,345 words total, chattiest on March 14."
std::string dayByDaySummary(const MonthStats& stats);
// The blank squares before day 1 in a grid whose weeks start on Monday.
int leadingEmptyDays(const MonthStats& stats, const Support::Calendar& calendar);

} // namespace CorvelleUI::MonthStatsRules
