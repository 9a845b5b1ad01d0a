#include "CorvelleUI/Assistant/SymbolIconItem.h"

#include <cmath>

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace CorvelleUI {

SymbolIconItem::SymbolIconItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolIconItem::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    Q_EMIT nameChanged();
    update();
}

void SymbolIconItem::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

QString SymbolIconItem::resourcePath(const QString& name)
{
    return QStringLiteral(":/CorvelleUI/symbols/%1.svg").arg(name);
}

bool SymbolIconItem::known() const
{
    return !name_.isEmpty() && QFile::exists(resourcePath(name_));
}

void SymbolIconItem::paint(QPainter* painter)
{
    if (!known())
        return;
    QSvgRenderer renderer(resourcePath(name_));
    if (!renderer.isValid())
        return;
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (size.isEmpty())
        return;
    // The drawing gives the shape; the colour fills it.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        renderer.render(&shape, QRectF(QPointF(0, 0), QSizeF(size)));
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(image.rect(), color_);
    }
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_SymbolIconItem.cpp"
