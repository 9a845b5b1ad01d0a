#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Missions/ChartGeometry.h"
#include "CorvelleUI/Missions/ChartPainters.h"

namespace ChartGeometryTesting {

namespace Geometry = CorvelleUI::ChartGeometry;

TEST(LineChart, TwoDaysOfZeroAndTenMakeTheKnownCurveAndMarker)
{
    const std::vector<std::int64_t> values { 0, 10 };
    const auto points = Geometry::linePoints(values, QSizeF(100, 50));
    ASSERT_EQ(points.size(), 2U);
    EXPECT_EQ(points[0], QPointF(0, 44));
    EXPECT_EQ(points[1], QPointF(100, 8));
    // Straight to the midpoint, on to the last point: every piece of the path is on that line.
    const auto curve = Geometry::lineCurve(points);
    EXPECT_EQ(curve.pointAtPercent(0), QPointF(0, 44));
    EXPECT_EQ(curve.pointAtPercent(1), QPointF(100, 8));
    for (const double at : { 0.1, 0.3, 0.5, 0.7, 0.9 }) {
        const auto point = curve.pointAtPercent(at);
        EXPECT_NEAR(point.y(), 44 - 0.36 * point.x(), 1e-6) << at;
    }
    EXPECT_EQ(Geometry::bestDayMarker(values, points), QPointF(100, 8));
}

TEST(LineChart, FewerThanTwoDaysDrawOnlyTheGuidesAndFlatDaysHaveNoMarker)
{
    EXPECT_TRUE(Geometry::linePoints({}, QSizeF(100, 50)).empty());
    EXPECT_TRUE(Geometry::linePoints({ 7 }, QSizeF(100, 50)).empty());
    EXPECT_TRUE(Geometry::lineCurve({}).isEmpty());
    const auto guides = Geometry::guideLineYs(200);
    EXPECT_EQ(guides, (std::array<double, 3> { 50, 100, 150 }));

    const std::vector<std::int64_t> flat { 0, 0, 0 };
    const auto points = Geometry::linePoints(flat, QSizeF(100, 50));
    for (const auto& point : points)
        EXPECT_EQ(point.y(), 44);
    EXPECT_FALSE(Geometry::bestDayMarker(flat, points));
    // The area of a flat month is the 6-point band along the bottom.
    EXPECT_EQ(Geometry::lineArea(points, QSizeF(100, 50)).boundingRect(), QRectF(0, 44, 100, 6));
}

TEST(LineChart, TheMarkerSitsOnTheFirstBestDayOnTheSmoothedCurve)
{
    const std::vector<std::int64_t> values { 2, 8, 4, 8, 0 };
    const QSizeF size(400, 114);
    const auto points = Geometry::linePoints(values, size);
    // Day 1 (the first of two eights) is inside: between its neighbours' pull, off the raw point.
    const auto marker = Geometry::bestDayMarker(values, points);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->x(), points[1].x());
    EXPECT_DOUBLE_EQ(marker->y(), 0.75 * points[1].y() + 0.125 * (points[0].y() + points[2].y()));
    EXPECT_GT(marker->y(), points[1].y());
    // The curve passes through it.
    const auto curve = Geometry::lineCurve(points);
    double nearest = 1e9;
    for (int step = 0; step <= 4000; ++step) {
        const auto point = curve.pointAtPercent(step / 4000.0);
        nearest = std::min(nearest, std::hypot(point.x() - marker->x(), point.y() - marker->y()));
    }
    EXPECT_LT(nearest, 0.2);
    // At either end it is the day's own point.
    const std::vector<std::int64_t> first { 9, 1, 1 };
    const auto endPoints = Geometry::linePoints(first, size);
    EXPECT_EQ(Geometry::bestDayMarker(first, endPoints), endPoints[0]);
}

TEST(WeekBars, BarsScaleToTheWeeksBestDayWithStubsForEmptyDays)
{
    struct Case {
        std::vector<std::int64_t> bars;
        std::vector<double> heights;
        std::optional<int> highlighted;
    };
    const std::vector<Case> cases {
        { { 5, 10, 10, 0, 0, 0, 0 }, { 13, 26, 26, 2, 2, 2, 2 }, 1 },
        { { 0, 0, 0, 0, 0, 0, 0 }, { 2, 2, 2, 2, 2, 2, 2 }, std::nullopt },
        // A short list counts its missing days as empty ones; a longer one draws seven.
        { { 4 }, { 26, 2, 2, 2, 2, 2, 2 }, 0 },
        { { 1, 1, 1, 1, 1, 1, 1, 9, 9 }, { 26, 26, 26, 26, 26, 26, 26 }, std::nullopt },
        { { -3, 0, 0, 0, 0, 0, 0 }, { 2, 2, 2, 2, 2, 2, 2 }, std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bars.size());
        std::vector<double> heights;
        for (int index = 0; index < 7; ++index)
            heights.push_back(Geometry::barHeight(testCase.bars, index));
        if (testCase.bars.size() <= 7) {
            EXPECT_EQ(heights, testCase.heights);
        }
        EXPECT_EQ(Geometry::highlightedBar(testCase.bars), testCase.highlighted);
    }
    EXPECT_EQ(Geometry::barsWidth, 106);
    EXPECT_EQ(Geometry::barRect({ 5, 10, 0, 0, 0, 0, 0 }, 0), QRectF(0, 13, 10, 13));
    EXPECT_EQ(Geometry::barRect({ 5, 10, 0, 0, 0, 0, 0 }, 6), QRectF(96, 24, 10, 2));
}

TEST(CountUp, EasesOutFromZeroToTheTargetInEightTenthsOfASecond)
{
    struct Case {
        std::int64_t target;
        double elapsed;
        bool reduced;
        std::int64_t shown;
    };
    const std::vector<Case> cases {
        { 1000, 0, false, 0 },
        { 1000, 0.4, false, 875 },
        { 1000, 0.8, false, 1000 },
        { 1000, 5, false, 1000 },
        { 1000, -0.1, false, 0 },
        { 1000, 0, true, 1000 },
        { -1000, 0.4, false, -875 },
        { 0, 0.4, false, 0 },
        // 7 × 0.875 = 6.125 rounds to 6; 4 × 0.875 = 3.5 rounds away from zero to 4.
        { 7, 0.4, false, 6 },
        { 4, 0.4, false, 4 },
        { -4, 0.4, false, -4 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.target) + " at " + std::to_string(testCase.elapsed));
        EXPECT_EQ(Geometry::countUpValue(testCase.target, testCase.elapsed, testCase.reduced), testCase.shown);
    }
}

TEST(CountUp, ACountRunsFromBeginningUntilNineTenthsOfASecondThenRestsOnTheTarget)
{
    CorvelleUI::CountUpCounter counter;
    double clock = 100;
    counter.setClock([&] { return clock; });
    counter.setTarget(1234);
    EXPECT_EQ(counter.text(), QStringLiteral("1,234"));
    QSignalSpy running(&counter, &CorvelleUI::CountUpCounter::runningChanged);

    counter.begin();
    EXPECT_TRUE(counter.running());
    EXPECT_EQ(counter.text(), QStringLiteral("0"));
    clock = 100.4;
    counter.tick();
    EXPECT_EQ(counter.text(), QStringLiteral("1,080"));
    clock = 100.85;
    counter.tick();
    EXPECT_EQ(counter.text(), QStringLiteral("1,234"));
    EXPECT_TRUE(counter.running());
    clock = 100.9;
    counter.tick();
    EXPECT_FALSE(counter.running());
    EXPECT_EQ(running.count(), 2);
    // A new target once settled shows at once.
    counter.setTarget(-50);
    EXPECT_EQ(counter.text(), QStringLiteral("-50"));

    // Under reduced motion nothing counts.
    counter.setReduced(true);
    counter.begin();
    EXPECT_FALSE(counter.running());
    EXPECT_EQ(counter.text(), QStringLiteral("-50"));
}

} // namespace ChartGeometryTesting
