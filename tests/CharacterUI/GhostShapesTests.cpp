#include <gtest/gtest.h>

#include <cmath>

#include "CharacterUI/GhostShapes.h"

namespace {

using namespace CharacterUI;

void expectPoint(const QPainterPath::Element& element, double x, double y)
{
    EXPECT_NEAR(element.x, x, 1e-9);
    EXPECT_NEAR(element.y, y, 1e-9);
}

// Qt keeps a quadratic curve as a cubic one; the quadratic control point of the curve whose
// first cubic control point is element `index`.
void expectQuadControl(const QPainterPath& path, int index, double x, double y)
{
    const QPointF start = path.elementAt(index - 1);
    const QPointF first = path.elementAt(index);
    const QPointF control = start + 1.5 * (first - start);
    EXPECT_NEAR(control.x(), x, 1e-9);
    EXPECT_NEAR(control.y(), y, 1e-9);
}

TEST(GhostShapes, ZibBodyIn100By100HasItsInsetRoundedTopAndFourLobesDownToTheBottomEdge)
{
    const QPainterPath body = GhostShapes::zibBody(QRectF(0, 0, 100, 100));
    // B = (9, 9, 91, 91), c = 37.72, s = 10.25, hem line at 80.75.
    expectPoint(body.elementAt(0), 9, 80.75);
    expectPoint(body.elementAt(1), 9, 9 + 37.72);
    const QRectF bounds = body.boundingRect();
    EXPECT_NEAR(bounds.left(), 9, 1e-6);
    EXPECT_NEAR(bounds.right(), 91, 1e-6);
    EXPECT_NEAR(bounds.top(), 9, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 91, 1e-3);
    EXPECT_TRUE(body.contains(QPointF(50, 50)));
    EXPECT_FALSE(body.contains(QPointF(12, 12))) << "the top corners are rounded";
    EXPECT_TRUE(body.contains(QPointF(50, 10)));
    // Each lobe reaches y = 91 at its middle; between two lobes the hem stays at 80.75.
    for (double middle : { 80.75, 60.25, 39.75, 19.25 })
        EXPECT_TRUE(body.contains(QPointF(middle, 90.5))) << middle;
    for (double touch : { 70.5, 50.0, 29.5 })
        EXPECT_FALSE(body.contains(QPointF(touch, 88))) << touch;
}

TEST(GhostShapes, MouthIsALineAtRestAndLiftsItsCornersForASmile)
{
    const QRectF box(0, 0, 20, 16);
    const QPainterPath line = GhostShapes::mouth(box, 0, 0);
    ASSERT_EQ(line.elementCount(), 7);
    expectPoint(line.elementAt(0), 0, 8);
    expectQuadControl(line, 1, 10, 8);
    expectPoint(line.elementAt(3), 20, 8);
    expectPoint(line.elementAt(6), 0, 8); // back where it began
    EXPECT_NEAR(line.boundingRect().height(), 0, 1e-9);

    const QPainterPath smile = GhostShapes::mouth(box, 0.5, 1);
    expectPoint(smile.elementAt(0), 0, 8 - 0.3 * 16);
    expectQuadControl(smile, 1, 10, 8 - 0.5 * 16 / 2 + 0.22 * 16);
    expectPoint(smile.elementAt(3), 20, 8 - 0.3 * 16);
    // The corners' line is at its full width; the control of the way back.
    const QPointF start = smile.elementAt(3);
    const QPointF control = start + 1.5 * (QPointF(smile.elementAt(4)) - start);
    EXPECT_NEAR(control.y(), 8 + 0.5 * 16 / 2 + 0.22 * 16, 1e-9);
}

TEST(GhostShapes, BrowsAreTwoOpenCurvesRaisedAndTilted)
{
    const QRectF box(0, 0, 44, 14);
    const QPainterPath brows = GhostShapes::brows(box, 0.6, 0.5);
    const double y = 7 - 0.168 * 14; // the brow line 0.168 of the height above the middle
    const double t = 0.3 * 14 * 0.5;
    const double a = 0.22 * 14 * 0.6 + 1.4;
    ASSERT_EQ(brows.elementCount(), 8);
    EXPECT_EQ(brows.elementAt(4).type, QPainterPath::MoveToElement) << "two open curves";
    expectPoint(brows.elementAt(0), 22 - 0.14 * 44 - 0.34 * 44, y + t);
    expectQuadControl(brows, 1, 22 - 0.14 * 44 - 0.17 * 44, y - a + t);
    expectPoint(brows.elementAt(3), 22 - 0.14 * 44, y);
    expectPoint(brows.elementAt(4), 22 + 0.14 * 44, y);
    expectQuadControl(brows, 5, 22 + 0.14 * 44 + 0.17 * 44, y - a - t);
    expectPoint(brows.elementAt(7), 22 + 0.14 * 44 + 0.34 * 44, y - t);
}

TEST(GhostShapes, ArmIsACapsuleFromRootToTipOrARoundStubAtRest)
{
    const double s = 100;
    const QRectF square(-50, -50, s, s);
    const double thickness = 0.075 * s;
    // armR = 1 in the gesture pose: from (0.30 S, 0.02 S) to (0.52 S, 0.14 S).
    const QPainterPath reach = GhostShapes::arm(square, QPointF(30, 2), QPointF(52, 14), thickness);
    EXPECT_TRUE(reach.contains(QPointF(30, 2)));
    EXPECT_TRUE(reach.contains(QPointF(52, 14)));
    EXPECT_TRUE(reach.contains(QPointF(41, 8)));
    EXPECT_FALSE(reach.contains(QPointF(41, 14)));
    // The caps reach r beyond both ends along the arm.
    const QPointF along = QPointF(22, 12) / std::hypot(22, 12) * (thickness / 2 - 0.05);
    EXPECT_TRUE(reach.contains(QPointF(52, 14) + along));
    EXPECT_TRUE(reach.contains(QPointF(30, 2) - along));
    EXPECT_FALSE(reach.contains(QPointF(52, 14) + along * 1.1));

    const QPainterPath stub = GhostShapes::arm(square, QPointF(-30, 2), QPointF(-30, 2), thickness);
    const QRectF bounds = stub.boundingRect();
    EXPECT_NEAR(bounds.width(), thickness, 1e-3);
    EXPECT_NEAR(bounds.height(), thickness, 1e-3);
    EXPECT_NEAR(bounds.center().x(), -30, 1e-3);
    EXPECT_NEAR(bounds.center().y(), 2, 1e-3);
}

} // namespace
