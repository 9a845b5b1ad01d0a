#include "CorvelleUI/Hub/HubModeChip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

namespace {

QColor hubModeChipAtOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

QFont HubModeChipGeometry::font()
{
    QFont font(GhostTheme::fontFamily());
    font.setPointSizeF(GhostTheme::points(10.5));
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QSizeF HubModeChipGeometry::size(qreal textWidth)
{
    return { std::max<qreal>(textWidth, 0) + 2 * horizontalInset, height };
}

QSizeF HubModeChipGeometry::size(const QString& name)
{
    return size(name.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(name));
}

QRectF HubModeChipGeometry::plate(QSizeF size)
{
    return { QPointF(0, 0), size };
}

QRectF HubModeChipGeometry::outline(QSizeF size)
{
    const qreal half = strokeWidth / 2;
    return plate(size).adjusted(half, half, -half, -half);
}

QRectF HubModeChipGeometry::textBox(QSizeF size)
{
    return plate(size).adjusted(horizontalInset, 0, -horizontalInset, 0);
}

QColor HubModeChipGeometry::fill(const HubPalette& palette)
{
    return hubModeChipAtOpacity(palette.accent(), fillOpacity);
}

QColor HubModeChipGeometry::stroke(const HubPalette& palette)
{
    return hubModeChipAtOpacity(palette.accent(), strokeOpacity);
}

QColor HubModeChipGeometry::text(const HubPalette& palette)
{
    return palette.accentBright();
}

HubModeChip::HubModeChip(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    const QSizeF size = HubModeChipGeometry::size(name_);
    setImplicitSize(size.width(), size.height());
}

void HubModeChip::setPalette(const HubPalette& palette)
{
    if (palette == palette_)
        return;
    palette_ = palette;
    Q_EMIT paletteChanged();
    update();
}

void HubModeChip::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    const QSizeF size = HubModeChipGeometry::size(name_);
    setImplicitSize(size.width(), size.height());
    Q_EMIT nameChanged();
    update();
}

void HubModeChip::paint(QPainter* painter)
{
    const QSizeF size(width(), height());
    if (size.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = HubModeChipGeometry::cornerRadius;
    QPainterPath plate;
    plate.addRoundedRect(HubModeChipGeometry::plate(size), radius, radius);
    painter->fillPath(plate, HubModeChipGeometry::fill(palette_));
    // The outline's corners follow the plate's, half a stroke further in.
    const qreal inner = radius - HubModeChipGeometry::strokeWidth / 2;
    painter->setPen(QPen(HubModeChipGeometry::stroke(palette_), HubModeChipGeometry::strokeWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(HubModeChipGeometry::outline(size), inner, inner);
    if (name_.isEmpty())
        return;
    painter->setFont(HubModeChipGeometry::font());
    painter->setPen(HubModeChipGeometry::text(palette_));
    painter->drawText(HubModeChipGeometry::textBox(size), Qt::AlignCenter | Qt::TextSingleLine, name_);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_HubModeChip.cpp"
