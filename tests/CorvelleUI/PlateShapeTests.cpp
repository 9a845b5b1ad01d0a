#include "CorvelleUI/PlateShape.h"

#include <gtest/gtest.h>

using CorvelleUI::PlateShape::rows;

namespace {

// Whether the pixel lies in one of the rectangles.
bool covers(const std::vector<QRect>& rects, int x, int y)
{
    for (const auto& rect : rects) {
        if (rect.contains(x, y)) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(PlateShape, CutsTheCornersAwayAndKeepsTheEdgesBetweenThem)
{
    const auto shape = rows({ 300, 120 }, 22);
    EXPECT_FALSE(covers(shape, 0, 0));
    EXPECT_FALSE(covers(shape, 299, 119));
    EXPECT_FALSE(covers(shape, 3, 3));
    EXPECT_TRUE(covers(shape, 0, 60));
    EXPECT_TRUE(covers(shape, 299, 60));
    EXPECT_TRUE(covers(shape, 150, 0));
    EXPECT_TRUE(covers(shape, 150, 119));
    EXPECT_TRUE(covers(shape, 22, 22));
    // Rows of one width are one rectangle: the straight middle is a single one.
    int fullWidth = 0;
    for (const auto& rect : shape) {
        fullWidth += rect.width() == 300 ? 1 : 0;
    }
    EXPECT_EQ(fullWidth, 1);
}

TEST(PlateShape, MakesACapsuleOfAnyRadiusPastHalfTheHeight)
{
    EXPECT_EQ(rows({ 200, 30 }, 15), rows({ 200, 30 }, 400));
    const auto capsule = rows({ 200, 30 }, 15);
    EXPECT_FALSE(covers(capsule, 2, 2));
    EXPECT_TRUE(covers(capsule, 0, 15));
    EXPECT_TRUE(rows({ 0, 30 }, 15).empty());
}
