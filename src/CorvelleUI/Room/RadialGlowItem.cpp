#include "CorvelleUI/Room/RadialGlowItem.h"

#include <algorithm>

#include <QPainter>
#include <QRadialGradient>

namespace CorvelleUI {

RadialGlowItem::RadialGlowItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void RadialGlowItem::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT glowChanged();
    update();
}

void RadialGlowItem::setInnerRadius(qreal radius)
{
    if (radius == innerRadius_)
        return;
    innerRadius_ = radius;
    Q_EMIT glowChanged();
    update();
}

void RadialGlowItem::setOuterRadius(qreal radius)
{
    if (radius == outerRadius_)
        return;
    outerRadius_ = radius;
    Q_EMIT glowChanged();
    update();
}

void RadialGlowItem::paint(QPainter* painter)
{
    if (width() <= 0 || height() <= 0 || outerRadius_ <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(width() / 2, height() / 2);
    painter->scale(1, height() / width());
    QRadialGradient gradient(QPointF(0, 0), outerRadius_);
    const double inner = std::clamp(innerRadius_ / outerRadius_, 0.0, 1.0);
    QColor clear = color_;
    clear.setAlpha(0);
    gradient.setColorAt(0, color_);
    gradient.setColorAt(inner, color_);
    gradient.setColorAt(1, clear);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(QPointF(0, 0), width() / 2, width() / 2);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_RadialGlowItem.cpp"
