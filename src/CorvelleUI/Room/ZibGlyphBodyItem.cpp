#include "CorvelleUI/Room/ZibGlyphBodyItem.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QVariantMap>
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

void ZibGlyphBodyItem::setGradientStops(const QVariantList& stops)
{
    if (stops == gradientStops_)
        return;
    gradientStops_ = stops;
    Q_EMIT fillChanged();
    update();
}

void ZibGlyphBodyItem::setDiagonal(bool diagonal)
{
    if (diagonal == diagonal_)
        return;
    diagonal_ = diagonal;
    Q_EMIT fillChanged();
    update();
}

void ZibGlyphBodyItem::setGradientOpacity(qreal opacity)
{
    if (opacity == gradientOpacity_)
        return;
    gradientOpacity_ = opacity;
    Q_EMIT fillChanged();
    update();
}

void ZibGlyphBodyItem::paint(QPainter* painter)
{
    const QRectF rect(0, 0, width(), height());
    if (rect.isEmpty())
        return;
    const QPainterPath body = ZibGlyphBody::path(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    if (!gradientStops_.isEmpty()) {
        QLinearGradient gradient(rect.topLeft(), diagonal_ ? rect.bottomRight() : rect.bottomLeft());
        for (const QVariant& stop : gradientStops_) {
            const QVariantMap map = stop.toMap();
            gradient.setColorAt(std::clamp(map.value(QStringLiteral("location")).toDouble(), 0.0, 1.0),
                map.value(QStringLiteral("color")).value<QColor>());
        }
        painter->save();
        painter->setOpacity(gradientOpacity_);
        painter->fillPath(body, gradient);
        painter->restore();
    }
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
