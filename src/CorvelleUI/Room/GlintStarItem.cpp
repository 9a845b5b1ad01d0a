#include "CorvelleUI/Room/GlintStarItem.h"

#include <QPainter>

#include "CorvelleUI/Room/CeremonyGlints.h"

namespace CorvelleUI {

GlintStarItem::GlintStarItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void GlintStarItem::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void GlintStarItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(CeremonyGlints::starPath(QRectF(0, 0, width(), height())), color_);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_GlintStarItem.cpp"
