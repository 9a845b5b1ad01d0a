#include "CorvelleUI/Room/CeremonyGlints.h"

#include <QVariantMap>

namespace CorvelleUI {

CeremonyGlints::CeremonyGlints(QObject* parent)
    : QObject(parent)
{
}

QPainterPath CeremonyGlints::starPath(const QRectF& rect)
{
    const QPointF c = rect.center();
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    const double waistX = rx / 6;
    const double waistY = ry / 6;
    QPainterPath star;
    star.moveTo(c.x(), rect.top());
    star.quadTo(c.x() + waistX, c.y() - waistY, rect.right(), c.y());
    star.quadTo(c.x() + waistX, c.y() + waistY, c.x(), rect.bottom());
    star.quadTo(c.x() - waistX, c.y() + waistY, rect.left(), c.y());
    star.quadTo(c.x() - waistX, c.y() - waistY, c.x(), rect.top());
    star.closeSubpath();
    return star;
}

QVariantList CeremonyGlints::placementList() const
{
    QVariantList list;
    for (const auto& glint : placements) {
        list.append(QVariantMap { { QStringLiteral("x"), glint.x }, { QStringLiteral("y"), glint.y },
            { QStringLiteral("size"), glint.size }, { QStringLiteral("delay"), glint.delay },
            { QStringLiteral("fontSize"), glint.size * pointsPerSize } });
    }
    return list;
}

} // namespace CorvelleUI
