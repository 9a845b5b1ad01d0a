#include "CharacterUI/GhostShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CharacterUI::GhostShapes {

namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

// A circle's bounding rect.
QRectF circleRect(QPointF centre, double radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

} // namespace

// Angles below are measured in view coordinates (y downwards), so an increasing angle turns
// clockwise on screen; Qt's arcs measure them the other way round, hence the negated angles
// and sweeps.
QPainterPath zibBody(const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    const QRectF b = rect.adjusted(0.09 * w, 0.09 * h, -0.09 * w, -0.09 * h);
    const double wb = b.width();
    const double c = 0.46 * wb;
    const double s = 0.125 * wb;
    const double hem = b.bottom() - s;

    QPainterPath path;
    path.moveTo(b.left(), hem);
    path.lineTo(b.left(), b.top() + c);
    path.quadTo(QPointF(b.left(), b.top()), QPointF(b.left() + c, b.top()));
    path.lineTo(b.right() - c, b.top());
    path.quadTo(QPointF(b.right(), b.top()), QPointF(b.right(), b.top() + c));
    path.lineTo(b.right(), hem);
    for (int k = 0; k < 4; ++k) {
        const QPointF centre(b.right() - s - k * 0.25 * wb, hem);
        // From angle 0 to π, increasing: through the lowest point of the lobe.
        path.arcTo(circleRect(centre, s), 0, -180);
    }
    path.closeSubpath();
    return path;
}

QPainterPath mouth(const QRectF& rect, double open, double curve)
{
    const double w = rect.width();
    const double h = rect.height();
    const double midX = rect.center().x();
    const double midY = rect.center().y();
    const double yc = midY - 0.3 * h * curve;
    const double xL = midX - w / 2;
    const double xR = midX + w / 2;

    QPainterPath path;
    path.moveTo(xL, yc);
    path.quadTo(QPointF(midX, midY - open * h / 2 + 0.22 * h * curve), QPointF(xR, yc));
    path.quadTo(QPointF(midX, midY + open * h / 2 + 0.22 * h * curve), QPointF(xL, yc));
    return path;
}

QPainterPath brows(const QRectF& rect, double raise, double asym)
{
    const double w = rect.width();
    const double h = rect.height();
    const double midX = rect.center().x();
    const double midY = rect.center().y();
    const double b = 0.34 * w;
    const double g = 0.14 * w;
    const double y = midY - 0.28 * h * raise;
    const double a = 0.22 * h * raise + 0.1 * h;
    const double t = 0.3 * h * asym;

    QPainterPath path;
    path.moveTo(midX - g - b, y + t);
    path.quadTo(QPointF(midX - g - b / 2, y - a + t), QPointF(midX - g, y));
    path.moveTo(midX + g, y);
    path.quadTo(QPointF(midX + g + b / 2, y - a - t), QPointF(midX + g + b, y - t));
    return path;
}

QPainterPath arm(const QRectF& rect, QPointF base, QPointF tip, double thickness)
{
    const QPointF mid = rect.center();
    const QPointF p = mid + base;
    const QPointF q = mid + tip;
    const QPointF d = q - p;
    const double length = std::max(std::hypot(d.x(), d.y()), 0.0001);
    const QPointF n = QPointF(-d.y() / length, d.x() / length) * (thickness / 2);
    const double r = thickness / 2;
    // The angle of n; the caps run from it through D (or -D) with decreasing angle.
    const double angleN = std::atan2(n.y(), n.x()) * degrees;

    QPainterPath path;
    path.moveTo(p + n);
    path.lineTo(q + n);
    path.arcTo(circleRect(q, r), -angleN, 180);
    path.lineTo(p - n);
    path.arcTo(circleRect(p, r), -(angleN + 180), 180);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace CharacterUI::GhostShapes
