#include "CharacterKit/ShapeHitTest.h"

namespace CharacterKit::ShapeHitTest {

bool contains(const Point& point, const Rect& rect)
{
    const double a = 0.4 * rect.width();
    const double b = 0.42 * rect.height();
    if (!(a > 0) || !(b > 0))
        return false;
    const double dx = (point.x - rect.midX()) / a;
    const double dy = (point.y - rect.midY()) / b;
    return dx * dx + dy * dy <= 1;
}

} // namespace CharacterKit::ShapeHitTest
