#include "CorvelleUI/Room/ZibGlyphBodyItem.h"

#include <QPainter>
#include <QPen>

#include "CorvelleUI/Room/BrandMarble.h"
#include "CorvelleUI/Room/ZibGlyphBody.h"

namespace CorvelleUI {

ZibGlyphBodyItem::ZibGlyphBodyItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ZibGlyphBodyItem::setFill(const QColor& fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    Q_EMIT fillChanged();
    update();
}

void ZibGlyphBodyItem::setStroke(const QColor& stroke)
{
    if (stroke == stroke_)
        return;
    stroke_ = stroke;
    Q_EMIT strokeChanged();
    update();
}

void ZibGlyphBodyItem::setStrokeWidth(qreal width)
{
    if (width == strokeWidth_)
        return;
    strokeWidth_ = width;
    Q_EMIT strokeChanged();
    update();
}

void ZibGlyphBodyItem::paint(QPainter* painter)
{
    const QRectF rect(0, 0, width(), height());
    if (rect.isEmpty())
        return;
    const QPainterPath body = ZibGlyphBody::path(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(body, fill_);
    if (stroke_.alpha() > 0 && strokeWidth_ > 0) {
        QPen pen(stroke_, strokeWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->strokePath(body, pen);
    }
}

ZibGlyphMarkItem::ZibGlyphMarkItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ZibGlyphMarkItem::setMarble(bool marble)
{
    if (marble == marble_)
        return;
    marble_ = marble;
    Q_EMIT marbleChanged();
    update();
}

bool ZibGlyphMarkItem::textured() const
{
    return marble_ && !BrandMarble::textureImage().isNull();
}

void ZibGlyphMarkItem::paint(QPainter* painter)
{
    paintZibGlyph(*painter, QSizeF(width(), height()), marble_, marble_ ? BrandMarble::textureImage() : QImage());
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibGlyphBodyItem.cpp"
