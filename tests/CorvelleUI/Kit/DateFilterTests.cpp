#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/ListPager.h"

namespace CorvelleUI {
namespace {

const auto berlin = Support::Calendar::named("Europe/Berlin");

Support::Date at(int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0, unsigned second = 0)
{
    return berlin.date(year, month, day, hour, minute, second);
}

TEST(DateFilter, AdmitsWholeCalendarDaysWithTheLastWholeSecondAsItsUpperBound)
{
    const auto now = at(2026, 1, 10, 15, 0, 0);
    struct Case {
        const char* name;
        DateFilter filter;
        Support::Date date;
        bool admitted;
    };
    const std::vector<Case> cases {
        { "all admits the earliest date", DateFilter::all(), Support::Date::earliest(), true },
        { "all admits the latest date", DateFilter::all(), Support::Date::latest(), true },
        { "today at midnight", DateFilter::today(), at(2026, 1, 10), true },
        { "today at 23:59:59", DateFilter::today(), at(2026, 1, 10, 23, 59, 59), true },
        { "today half a second later", DateFilter::today(), at(2026, 1, 10, 23, 59, 59).addingSeconds(0.5), false },
        { "yesterday's last second", DateFilter::today(), at(2026, 1, 9, 23, 59, 59), false },
        { "7 days: the start of six days ago", DateFilter::last7(), at(2026, 1, 4), true },
        { "7 days: the last second of seven days ago", DateFilter::last7(), at(2026, 1, 3, 23, 59, 59), false },
        { "7 days: later today", DateFilter::last7(), at(2026, 1, 10, 23, 0, 0), true },
        { "7 days: tomorrow", DateFilter::last7(), at(2026, 1, 11), false },
        { "30 days: the start of 29 days ago", DateFilter::last30(), at(2025, 12, 12), true },
        { "30 days: the last second of 30 days ago", DateFilter::last30(), at(2025, 12, 11, 23, 59, 59), false },
        { "a backwards range: its first day's midnight", DateFilter::custom(at(2026, 1, 10, 15), at(2026, 1, 3, 8)),
            at(2026, 1, 3), true },
        { "a backwards range: its last day's last second",
            DateFilter::custom(at(2026, 1, 10, 15), at(2026, 1, 3, 8)), at(2026, 1, 10, 23, 59, 59), true },
        { "a backwards range: the second before", DateFilter::custom(at(2026, 1, 10, 15), at(2026, 1, 3, 8)),
            at(2026, 1, 2, 23, 59, 59), false },
        { "one day picked twice", DateFilter::custom(at(2026, 2, 1, 9), at(2026, 2, 1, 18)),
            at(2026, 2, 1, 0, 0, 1), true },
        { "one day picked twice: the next midnight", DateFilter::custom(at(2026, 2, 1, 9), at(2026, 2, 1, 18)),
            at(2026, 2, 2), false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.filter.contains(test.date, now, berlin), test.admitted) << test.name;
    EXPECT_EQ(DateFilter::all().range(now, berlin), std::nullopt);
    EXPECT_EQ(DateFilter::custom(at(2026, 1, 10, 15), at(2026, 1, 3, 8)).range(now, berlin),
        (DateRange { at(2026, 1, 3), at(2026, 1, 10, 23, 59, 59) }));
    EXPECT_EQ(DateFilter::custom(at(2026, 1, 3, 8), at(2026, 1, 10, 15)).range(now, berlin),
        DateFilter::custom(at(2026, 1, 10, 15), at(2026, 1, 3, 8)).range(now, berlin));
}

TEST(DateFilter, TakesDayBoundariesFromTheCalendarAcrossDaylightSavingChanges)
{
    // Berlin moves to summer time on 29 March 2026 (a 23-hour day) and back on 25 October
    // (a 25-hour day).
    struct Case {
        const char* name;
        Support::Date now;
        DateFilter filter;
        Support::Date lower;
        Support::Date upper;
        double hours;
    };
    const std::vector<Case> cases {
        { "the short day", at(2026, 3, 29, 12), DateFilter::today(), at(2026, 3, 29), at(2026, 3, 29, 23, 59, 59),
            23 },
        { "the long day", at(2026, 10, 25, 12), DateFilter::today(), at(2026, 10, 25), at(2026, 10, 25, 23, 59, 59),
            25 },
        { "a week over the short day", at(2026, 4, 2, 8), DateFilter::last7(), at(2026, 3, 27),
            at(2026, 4, 2, 23, 59, 59), 7 * 24 - 1 },
        { "a custom range over the long day", at(2026, 12, 1),
            DateFilter::custom(at(2026, 10, 24, 20), at(2026, 10, 26, 1)), at(2026, 10, 24),
            at(2026, 10, 26, 23, 59, 59), 3 * 24 + 1 },
    };
    for (const auto& test : cases) {
        const auto range = test.filter.range(test.now, berlin);
        ASSERT_TRUE(range) << test.name;
        EXPECT_EQ(range->lower, test.lower) << test.name;
        EXPECT_EQ(range->upper, test.upper) << test.name;
        EXPECT_DOUBLE_EQ(range->upper.secondsSince(range->lower) + 1, test.hours * 3600) << test.name;
        EXPECT_EQ(berlin.fields(range->lower).hour, 0U) << test.name;
    }
}

TEST(DateFilter, EqualsByCaseAndForCustomRangesByBothExactInstants)
{
    const auto morning = at(2026, 1, 3, 8);
    const auto evening = at(2026, 1, 10, 15);
    EXPECT_EQ(DateFilter::today(), DateFilter::today());
    EXPECT_NE(DateFilter::today(), DateFilter::last7());
    EXPECT_NE(DateFilter::all(), DateFilter::custom(morning, evening));
    EXPECT_EQ(DateFilter::custom(morning, evening), DateFilter::custom(morning, evening));
    EXPECT_NE(DateFilter::custom(morning, evening), DateFilter::custom(morning.addingSeconds(3600), evening))
        << "the same days at other times are another filter";
    EXPECT_NE(DateFilter::custom(morning, evening), DateFilter::custom(evening, morning));
    EXPECT_EQ(DateFilter(), DateFilter::all());
    EXPECT_FALSE(DateFilter::all().isFiltering());
    for (const auto& filtering : { DateFilter::today(), DateFilter::last7(), DateFilter::last30(),
             DateFilter::custom(morning, evening) })
        EXPECT_TRUE(filtering.isFiltering());
}

std::vector<int> pageOf(int count, int page, int size, int* pageCount)
{
    std::vector<int> rows;
    for (int row = 1; row <= count; ++row)
        rows.push_back(row);
    auto [cut, pages] = ListPager::page(rows, page, size);
    *pageCount = pages;
    return cut;
}

TEST(ListPager, CutsAPageAndClampsThePageAskedForIntoTheList)
{
    struct Case {
        int count;
        int page;
        int size;
        int first; // 0 for no rows
        int last;
        int pageCount;
    };
    const std::vector<Case> cases {
        { 0, 1, 20, 0, 0, 1 },
        { 0, 5, 20, 0, 0, 1 },
        { 45, 3, 20, 41, 45, 3 },
        { 45, 9, 20, 41, 45, 3 },
        { 45, 0, 20, 1, 20, 3 },
        { 45, -4, 20, 1, 20, 3 },
        { 40, 2, 20, 21, 40, 2 },
        { 41, 3, 20, 41, 41, 3 },
        { 5, 1, 0, 1, 1, 5 },
        { 5, 4, -3, 4, 4, 5 },
        { 5, 1, 1, 1, 1, 5 },
    };
    for (const auto& test : cases) {
        int pageCount = 0;
        const auto rows = pageOf(test.count, test.page, test.size, &pageCount);
        std::vector<int> expected;
        for (int row = test.first; test.first > 0 && row <= test.last; ++row)
            expected.push_back(row);
        EXPECT_EQ(rows, expected) << test.count << " rows, page " << test.page << ", size " << test.size;
        EXPECT_EQ(pageCount, test.pageCount) << test.count << " rows, page " << test.page << ", size " << test.size;
        EXPECT_EQ(ListPager::pageCount(test.count, test.size), test.pageCount);
    }
}

// "1 2 … 10" for the strip.
std::string strip(int current, int pageCount)
{
    std::string text;
    for (const auto& entry : ListPager::entries(current, pageCount)) {
        if (!text.empty())
            text += ' ';
        text += entry.kind == PagerEntry::Kind::ellipsis ? std::string("…") : std::to_string(entry.number);
    }
    return text;
}

TEST(ListPager, StripsShowEveryPageUpToSevenAndElseTheEndsAndTheCurrentPageWithItsNeighbours)
{
    struct Case {
        int current;
        int pageCount;
        const char* expected;
    };
    const std::vector<Case> cases {
        { 1, 0, "" },
        { 1, -2, "" },
        { 1, 1, "1" },
        { 1, 2, "1 2" },
        { 5, 7, "1 2 3 4 5 6 7" },
        { 0, 8, "1 2 … 8" },
        { 99, 8, "1 … 7 8" },
        { 1, 8, "1 2 … 8" },
        { 1, 10, "1 2 … 10" },
        { 2, 10, "1 2 3 … 10" },
        { 3, 10, "1 2 3 4 … 10" },
        { 4, 10, "1 … 3 4 5 … 10" },
        { 5, 10, "1 … 4 5 6 … 10" },
        { 9, 10, "1 … 8 9 10" },
        { 10, 10, "1 … 9 10" },
        { 4, 12, "1 … 3 4 5 … 12" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(strip(test.current, test.pageCount), test.expected) << test.current << " of " << test.pageCount;
    EXPECT_EQ(PagerEntry::ellipsis(), PagerEntry::ellipsis());
    EXPECT_EQ(PagerEntry::page(3), PagerEntry::page(3));
    EXPECT_NE(PagerEntry::page(3), PagerEntry::page(4));
    EXPECT_NE(PagerEntry::page(0), PagerEntry::ellipsis());
}

} // namespace
} // namespace CorvelleUI
