#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Home/HeatGrid.h"

namespace {

using CorvelleUI::HeatGrid;
using Cell = HeatGrid::Cell;

std::vector<std::optional<int>> colorIndexes(const HeatGrid& grid)
{
    std::vector<std::optional<int>> indexes;
    for (const auto& cell : grid.cells())
        indexes.push_back(cell.colorIndex);
    return indexes;
}

TEST(HeatGrid, GivesEachValueItsLevelAgainstTheLargest)
{
    struct Case {
        std::int64_t value;
        std::int64_t largest;
        int level;
    };
    const std::vector<Case> cases {
        { 0, 10, 0 },
        { 0, 0, 0 },
        { 1, 8, 1 },
        { 2, 8, 1 },
        { 3, 8, 2 },
        { 4, 8, 2 },
        { 5, 8, 3 },
        { 6, 8, 3 },
        { 7, 8, 4 },
        { 8, 8, 4 },
        // A largest of 0 counts as 1; a negative value still shows.
        { 1, 0, 4 },
        { -5, 8, 1 },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(HeatGrid::level(entry.value, entry.largest), entry.level) << entry.value << " of " << entry.largest;
}

TEST(HeatGrid, LaysTheDaysOutInRowsAfterTheLeadingSquares)
{
    HeatGrid grid;
    // Empty: one row of clear squares.
    grid.setColumns(7);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(colorIndexes(grid), std::vector<std::optional<int>>(7));
    EXPECT_EQ(grid.label(), "Words per day: .");

    std::vector<std::int64_t> month(31, 10);
    grid.setValues(month);
    grid.setLeadingEmpty(3);
    EXPECT_EQ(grid.rows(), 5);
    const auto indexes = colorIndexes(grid);
    ASSERT_EQ(indexes.size(), 35U);
    for (std::size_t index = 0; index < indexes.size(); ++index)
        EXPECT_EQ(indexes[index].has_value(), index >= 3 && index < 34) << index;

    grid.setValues({ 1, 2, 3, 4, 8 });
    grid.setLeadingEmpty(0);
    EXPECT_EQ(colorIndexes(grid), (std::vector<std::optional<int>> { 1, 1, 2, 2, 4, std::nullopt, std::nullopt }));
    grid.setValues({ 0, 0, 0 });
    EXPECT_EQ(colorIndexes(grid),
        (std::vector<std::optional<int>> { 0, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt }));
}

TEST(HeatGrid, RingsOnlyAHighlightedDayThatHasASquare)
{
    HeatGrid grid;
    grid.setColumns(4);
    grid.setLeadingEmpty(2);
    grid.setValues({ 5, 6, 7 });
    auto ringed = [&] {
        std::vector<int> positions;
        const auto cells = grid.cells();
        for (std::size_t index = 0; index < cells.size(); ++index)
            if (cells[index].ring)
                positions.push_back(static_cast<int>(index));
        return positions;
    };
    grid.setHighlight(1);
    EXPECT_EQ(ringed(), std::vector<int> { 3 });
    for (const std::int64_t outside : { 3, 4, 100, -1, -2 }) {
        grid.setHighlight(outside);
        EXPECT_TRUE(ringed().empty()) << outside;
    }
    grid.setHighlight(std::nullopt);
    EXPECT_TRUE(ringed().empty());
}

TEST(HeatGrid, NamesTheWeekdaysUnderTheColumnsAndSpeaksTheValues)
{
    HeatGrid grid;
    grid.setColumns(10);
    EXPECT_EQ(grid.letters(), (std::vector<std::string> { "M", "T", "W", "T", "F", "S", "S", "M", "T", "W" }));
    grid.setValues({ 0, 12, 30 });
    EXPECT_EQ(grid.label(), "Words per day: 0, 12, 30.");
    grid.setAccessibilitySummary("Your month, in words.");
    EXPECT_EQ(grid.label(), "Your month, in words.");
    grid.setAccessibilitySummary(std::nullopt);
    EXPECT_EQ(grid.label(), "Words per day: 0, 12, 30.");
}

TEST(HeatGrid, DrawsWhatTheCallerGotWrongWithoutFailing)
{
    HeatGrid grid;
    grid.setValues({ 4, 8 });
    // No columns: drawn with one, one day a row.
    grid.setColumns(0);
    EXPECT_EQ(grid.drawnColumns(), 1);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.letters(), std::vector<std::string> { "M" });
    grid.setColumns(-3);
    EXPECT_EQ(grid.rows(), 2);
    // A negative lead: none.
    grid.setColumns(2);
    grid.setLeadingEmpty(-4);
    EXPECT_EQ(colorIndexes(grid), (std::vector<std::optional<int>> { 2, 4 }));
    // A palette without heat colours: clear squares; a short one: its last colour at the top.
    grid.setRampLength(0);
    EXPECT_EQ(colorIndexes(grid), (std::vector<std::optional<int>> { std::nullopt, std::nullopt }));
    grid.setRampLength(3);
    EXPECT_EQ(colorIndexes(grid), (std::vector<std::optional<int>> { 2, 2 }));
}

TEST(HeatGrid, TellsTheViewOnlyOfChangedInputs)
{
    HeatGrid grid;
    QSignalSpy changes(&grid, &HeatGrid::inputsChanged);
    grid.setValueList({ 1, 2 });
    grid.setValueList({ 1, 2 });
    grid.setHighlightValue(QVariant(1));
    grid.setHighlightValue(QVariant(1));
    grid.setHighlightValue(QVariant());
    grid.setSummaryValue(QVariant(QStringLiteral("x")));
    grid.setColumns(7);
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(grid.valueList(), (QVariantList { qint64(1), qint64(2) }));
}

} // namespace
