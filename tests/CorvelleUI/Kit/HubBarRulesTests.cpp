#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QVariantMap>

#include "CorvelleUI/Kit/HubBarRules.h"

namespace CorvelleUI {
namespace {

using Chip = HubBarRules::Chip;
using Picker = HubBarRules::Picker;

const auto barCalendar = Support::Calendar::named("Europe/Berlin");

// A clock that counts how often it was read.
struct CountingClock {
    Support::Date now;
    int reads = 0;

    HubBarRules::Now function()
    {
        return [this] {
            ++reads;
            return now;
        };
    }
};

TEST(HubBarRules, EachChipWritesItsFilterAndCustomStartsAWeekEndingNowOnlyFromAnotherFilter)
{
    const auto now = barCalendar.date(2026, 1, 10, 15, 30);
    const auto range = DateFilter::custom(barCalendar.date(2026, 1, 1), barCalendar.date(2026, 1, 2));
    struct Case {
        const char* name;
        Chip chip;
        DateFilter before;
        std::optional<DateFilter> written;
        int clockReads;
    };
    const std::vector<Case> cases {
        { "All", Chip::all, DateFilter::today(), DateFilter::all(), 0 },
        { "Today again while selected", Chip::today, DateFilter::today(), DateFilter::today(), 0 },
        { "7 days", Chip::last7, DateFilter::all(), DateFilter::last7(), 0 },
        { "30 days from a range", Chip::last30, range, DateFilter::last30(), 0 },
        { "Custom from 30 days", Chip::custom, DateFilter::last30(),
            DateFilter::custom(now.addingSeconds(-604'800), now), 1 },
        { "Custom while a range is on", Chip::custom, range, std::nullopt, 0 },
    };
    for (const auto& test : cases) {
        CountingClock clock { now };
        EXPECT_EQ(HubBarRules::filterForChip(test.chip, test.before, clock.function()), test.written) << test.name;
        EXPECT_EQ(clock.reads, test.clockReads) << test.name;
        if (test.written) {
            for (const auto chip : { Chip::all, Chip::today, Chip::last7, Chip::last30, Chip::custom })
                EXPECT_EQ(HubBarRules::chipIsSelected(chip, *test.written), chip == test.chip) << test.name;
        }
    }
    HubBarRules rules;
    EXPECT_EQ(rules.chipTitles(), (QStringList { "All", "Today", "7 days", "30 days", "Custom" }));
}

TEST(HubBarRules, PickersShowTheRangeOrAWeekEndingNowAndWriteThePickedDateAsGiven)
{
    const auto now = barCalendar.date(2026, 1, 10, 15, 30);
    const auto weekAgo = now.addingSeconds(-604'800);
    const auto from = barCalendar.date(2026, 1, 3, 8);
    const auto to = barCalendar.date(2026, 1, 5, 20);
    const auto range = DateFilter::custom(from, to);
    CountingClock clock { now };
    EXPECT_EQ(HubBarRules::shownDate(Picker::from, range, clock.function()), from);
    EXPECT_EQ(HubBarRules::shownDate(Picker::to, range, clock.function()), to);
    EXPECT_EQ(clock.reads, 0) << "a range on show needs no clock";
    EXPECT_EQ(HubBarRules::shownDate(Picker::from, DateFilter::all(), clock.function()), weekAgo);
    EXPECT_EQ(HubBarRules::shownDate(Picker::to, DateFilter::today(), clock.function()), now);

    struct Case {
        const char* name;
        Picker picker;
        DateFilter before;
        Support::Date picked;
        DateFilter written;
    };
    const auto later = barCalendar.date(2026, 1, 8, 15);
    const std::vector<Case> cases {
        { "a new from date", Picker::from, range, barCalendar.date(2026, 1, 1, 8), DateFilter::custom(barCalendar.date(2026, 1, 1, 8), to) },
        { "a new to date", Picker::to, range, later, DateFilter::custom(from, later) },
        { "a from date after the to date stays as picked", Picker::from, range, later, DateFilter::custom(later, to) },
        { "a to date past now stays as picked", Picker::to, range, barCalendar.date(2027, 1, 1),
            DateFilter::custom(from, barCalendar.date(2027, 1, 1)) },
        { "from another filter: the default pair", Picker::to, DateFilter::last7(), later,
            DateFilter::custom(weekAgo, later) },
    };
    for (const auto& test : cases) {
        const auto written = HubBarRules::filterWithPicked(test.picker, test.before, test.picked, clock.function());
        EXPECT_EQ(written, test.written) << test.name;
        EXPECT_TRUE(HubBarRules::chipIsSelected(Chip::custom, written)) << test.name;
    }
    // The same day in both pickers filters to exactly that day.
    const auto oneDay = HubBarRules::filterWithPicked(
        Picker::to, DateFilter::custom(barCalendar.date(2026, 1, 4, 9), to), barCalendar.date(2026, 1, 4, 18), clock.function());
    EXPECT_EQ(oneDay.range(now, barCalendar), (DateRange { barCalendar.date(2026, 1, 4), barCalendar.date(2026, 1, 4, 23, 59, 59) }));
}

TEST(HubBarRules, ThePagerWritesOnlyADifferentPageWithinTheListAndLabelsItsCells)
{
    struct Case {
        int requested;
        int page;
        int pageCount;
        std::optional<int> written;
    };
    const std::vector<Case> cases {
        { 3, 3, 10, std::nullopt },
        { 4, 3, 10, 4 },
        { 0, 1, 10, std::nullopt },
        { 11, 10, 10, std::nullopt },
        { 99, 3, 10, 10 },
        { -5, 3, 10, 1 },
        // A bound page of 0: "next" asks for 1.
        { 1, 0, 10, 1 },
        { 1, 1, 0, std::nullopt },
    };
    for (const auto& test : cases)
        EXPECT_EQ(HubBarRules::pageToWrite(test.requested, test.page, test.pageCount), test.written)
            << test.requested << " at " << test.page << " of " << test.pageCount;

    HubBarRules rules;
    EXPECT_EQ(rules.pagerLabel(4, 12), "Page 4 of 12");
    QStringList labels;
    QStringList texts;
    int current = 0;
    for (const auto& cell : rules.pagerCells(4, 12)) {
        const auto map = cell.toMap();
        labels.append(map.value("label").toString());
        texts.append(map.value("text").toString());
        current += map.value("isCurrent").toBool() ? 1 : 0;
    }
    EXPECT_EQ(texts, (QStringList { "1", "…", "3", "4", "5", "…", "12" }));
    EXPECT_EQ(labels, (QStringList { "Page 1", "", "Page 3", "Page 4", "Page 5", "", "Page 12" }));
    EXPECT_EQ(current, 1);
    for (const auto& cell : rules.pagerCells(0, 3))
        EXPECT_FALSE(cell.toMap().value("isCurrent").toBool()) << "page 0 marks no cell";
    EXPECT_EQ(rules.pagerCells(1000000, 1000000).last().toMap().value("text").toString(), "1000000")
        << "no grouping";
}

} // namespace
} // namespace CorvelleUI
