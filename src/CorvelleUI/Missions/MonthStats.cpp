#include "CorvelleUI/Missions/MonthStats.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "ZibboCore/EnglishDates.h"

namespace CorvelleUI::MonthStatsRules {

namespace {

    constexpr std::int64_t monthStatsMilestoneWords = 10'000;

    const char* const monthStatsMonthNames[] = { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };

    bool monthStatsEarlier(const Store::RecordingTally& a, const Store::RecordingTally& b)
    {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    }

} // namespace

MonthRange monthContaining(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const auto start = calendar.date(fields.year, fields.month, 1);
    const auto end = fields.month == 12 ? calendar.date(fields.year + 1, 1, 1)
                                        : calendar.date(fields.year, fields.month + 1, 1);
    return { start, end };
}

std::string monthNameLabel(Support::Date date, const Support::Calendar& calendar)
{
    return monthStatsMonthNames[(calendar.fields(date).month + 11) % 12];
}

std::string shortDayLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return fmt::format("{} {}", ZibboCore::EnglishDates::monthAbbreviation(fields.month), fields.day);
}

std::string fullDayLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return fmt::format("{} {}, {}", ZibboCore::EnglishDates::monthAbbreviation(fields.month), fields.day, fields.year);
}

std::string weeksTogetherText(std::int64_t weeks)
{
    if (weeks <= 0)
        return "your first week together";
    if (weeks == 1)
        return "1 week together";
    return fmt::format("{} weeks together", weeks);
}

MonthStats makeStats(const std::vector<Store::RecordingTally>& dictations,
    const std::vector<Store::RecordingTally>& calls, const std::optional<Support::Date>& adoptedAt, Support::Date now,
    const Support::Calendar& calendar)
{
    using DisplayFormatting::groupedNumberString;
    using Kind = AppCore::Recording::Kind;
    MonthStats stats;
    std::vector<Store::RecordingTally> history;
    for (const auto& tally : dictations) {
        if (tally.kind == Kind::dictation)
            history.push_back(tally);
    }
    std::sort(history.begin(), history.end(), monthStatsEarlier);

    const auto month = monthContaining(now, calendar);
    const int dayCount = calendar.daysBetween(month.start, month.end);
    stats.dayWords.assign(static_cast<std::size_t>(dayCount > 0 ? dayCount : 30), 0);
    stats.monthStart = month.start;
    for (const auto& tally : history) {
        if (tally.createdAt < month.start || tally.createdAt >= month.end)
            continue;
        const auto day = calendar.fields(tally.createdAt).day;
        if (day >= 1 && day <= stats.dayWords.size())
            stats.dayWords[day - 1] += tally.wordCount;
    }
    for (const auto words : stats.dayWords)
        stats.monthWords += words;
    stats.monthLabel = monthNameLabel(now, calendar);

    // The chattiest day: the highest sum, the earlier day among equal ones.
    std::map<Support::Date, std::int64_t> wordsByDay;
    for (const auto& tally : history)
        wordsByDay[calendar.startOfDay(tally.createdAt)] += tally.wordCount;
    std::optional<std::pair<Support::Date, std::int64_t>> chattiest;
    for (const auto& [day, words] : wordsByDay) {
        if (words > 0 && (!chattiest || words > chattiest->second))
            chattiest = std::pair { day, words };
    }
    if (chattiest)
        stats.records.push_back({ "chattiest", "your chattiest day",
            shortDayLabel(chattiest->first, calendar) + " \u00B7 " + groupedNumberString(chattiest->second) + " words" });

    // The longest call: the longer duration, the earlier call among equal ones.
    const Store::RecordingTally* longest = nullptr;
    for (const auto& tally : calls) {
        if (tally.kind != Kind::call || !(tally.durationSeconds > 0))
            continue;
        if (!longest || tally.durationSeconds > longest->durationSeconds
            || (tally.durationSeconds == longest->durationSeconds && monthStatsEarlier(tally, *longest)))
            longest = &tally;
    }
    if (longest)
        stats.records.push_back({ "meeting", "longest meeting he noted",
            DisplayFormatting::hoursMinutesLabel(longest->durationSeconds) + " \u00B7 "
                + shortDayLabel(longest->createdAt, calendar) });

    std::int64_t running = 0;
    for (const auto& tally : history) {
        running += tally.wordCount;
        if (running >= monthStatsMilestoneWords) {
            stats.records.push_back(
                { "word10k", "word n\u00BA 10,000", "crossed " + shortDayLabel(tally.createdAt, calendar) });
            break;
        }
    }

    if (adoptedAt) {
        const int days = calendar.daysBetween(*adoptedAt, now);
        stats.weeksTogether = days > 0 ? days / 7 : 0;
    }
    stats.weeksTogetherLabel = weeksTogetherText(stats.weeksTogether);
    return stats;
}

std::optional<std::size_t> chattiestDayIndex(const std::vector<std::int64_t>& dayWords)
{
    const auto highest = std::max_element(dayWords.begin(), dayWords.end());
    if (highest == dayWords.end() || *highest < 1)
        return std::nullopt;
    return static_cast<std::size_t>(highest - dayWords.begin());
}

std::string dayByDaySummary(const MonthStats& stats)
{
    std::string text = "Words day by day in " + stats.monthLabel + ": "
        + DisplayFormatting::groupedNumberString(stats.monthWords) + " words total";
    if (const auto day = chattiestDayIndex(stats.dayWords))
        text += fmt::format(", chattiest on {} {}", stats.monthLabel, *day + 1);
    return text + ".";
}

int leadingEmptyDays(const MonthStats& stats, const Support::Calendar& calendar)
{
    return static_cast<int>((calendar.fields(stats.monthStart).weekday + 5) % 7);
}

} // namespace CorvelleUI::MonthStatsRules
