#include "CorvelleUI/Kit/PaintedTextRuns.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTextLine>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

PaintedTextRuns::PaintedTextRuns(Relayout relayout, QQuickItem* parent)
    : QQuickItem(parent)
    , relayout_(relayout)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

PaintedTextRuns::~PaintedTextRuns() = default;

QString PaintedTextRuns::clippedForDrawing(const QString& text)
{
    if (text.size() <= maxDrawnLength)
        return text;
    qsizetype cut = maxDrawnLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void PaintedTextRuns::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    // The pen's colour moves nothing.
    repaint();
    Q_EMIT styleChanged();
}

void PaintedTextRuns::setPixelSize(qreal pixels)
{
    if (pixels == pixelSize_ || pixels <= 0)
        return;
    pixelSize_ = pixels;
    invalidate();
    Q_EMIT styleChanged();
}

void PaintedTextRuns::setMaximumWidth(qreal width)
{
    if (width == maximumWidth_)
        return;
    maximumWidth_ = width;
    invalidate();
    Q_EMIT styleChanged();
}

void PaintedTextRuns::setLineAlignment(LineAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    invalidate();
}

int PaintedTextRuns::lineCount() const
{
    layoutNow();
    return layout_ ? layout_->lineCount() : 0;
}

const QTextLayout* PaintedTextRuns::textLayout() const
{
    layoutNow();
    return layout_.get();
}

QFont PaintedTextRuns::baseFont() const
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(GhostTheme::points(pixelSize_));
    return font;
}

void PaintedTextRuns::invalidate()
{
    dirty_ = true;
    if (relayout_ == Relayout::atOnce)
        relayout();
    else
        polish();
}

void PaintedTextRuns::updatePolish()
{
    layoutNow();
}

void PaintedTextRuns::layoutNow() const
{
    if (dirty_)
        const_cast<PaintedTextRuns*>(this)->relayout();
}

void PaintedTextRuns::relayout()
{
    Runs runs = compose();
    // QTextLayout breaks lines at line separators only.
    runs.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(runs.text, baseFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const int length = static_cast<int>(runs.text.size());
    QList<QTextLayout::FormatRange> formats;
    for (QTextLayout::FormatRange format : runs.formats) {
        const int end = std::min(format.start + format.length, length);
        format.start = std::min(format.start, length);
        format.length = end - format.start;
        if (format.length > 0)
            formats.append(format);
    }
    layout->setFormats(formats);

    const qreal available = maximumWidth_ > 0 ? maximumWidth_ : width() > 0 ? width() : 1e7;
    qreal natural = 0;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(available);
        line.setPosition({ 0, height });
        height += line.height();
        natural = std::max(natural, line.naturalTextWidth());
    }
    layout->endLayout();
    const qreal box = std::ceil(std::min(natural, available));
    if (alignment_ == LineAlignment::right) {
        // Each line placed against the widest one, known only after the first pass.
        for (int index = 0; index < layout->lineCount(); ++index) {
            QTextLine line = layout->lineAt(index);
            line.setPosition({ std::max<qreal>(0, box - line.naturalTextWidth()), line.y() });
        }
    }
    layout_ = std::move(layout);
    dirty_ = false;
    setImplicitWidth(box);
    setImplicitHeight(std::ceil(height));
    repaint();
    Q_EMIT laidOut();
}

void PaintedTextRuns::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && maximumWidth_ <= 0) {
        invalidate();
    } else if (newGeometry.size() != oldGeometry.size()) {
        // Folded to nothing, the next frame lets go of the picture; unfolded, it is drawn anew.
        repaint();
    }
}

void PaintedTextRuns::repaint()
{
    pictureStale_ = true;
    update();
}

void PaintedTextRuns::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        pictureStale_ = true;
    QQuickItem::itemChange(change, value);
}

QSGNode* PaintedTextRuns::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    // The picture covers the item's rounded size, at the window's pixel ratio.
    const QSize size(qRound(width()), qRound(height()));
    if (size.isEmpty() || window() == nullptr) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        pictureStale_ = true;
    }
    if (pictureStale_ || node->texture() == nullptr) {
        const qreal ratio = window()->effectiveDevicePixelRatio();
        QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            if (antialiasing())
                painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter);
        }
        // The texture lets go of the image once it is uploaded; the old texture goes with it. In
        // the window's shared atlas where it fits, so that a list of runs draws as one batch rather
        // than one each.
        node->setTexture(window()->createTextureFromImage(picture, QQuickWindow::TextureCanUseAtlas));
        pictureStale_ = false;
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setRect(QRectF(QPointF(0, 0), size));
    node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
    return node;
}

void PaintedTextRuns::paint(QPainter* painter) const
{
    drawText(painter);
}

void PaintedTextRuns::drawText(QPainter* painter, const QList<QTextLayout::FormatRange>& selections) const
{
    const QTextLayout* layout = textLayout();
    if (layout == nullptr)
        return;
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(color_);
    layout->draw(painter, { 0, 0 }, selections);
}

int PaintedTextRuns::cursorAt(const QPointF& point) const
{
    const QTextLayout* layout = textLayout();
    if (layout == nullptr || layout->lineCount() == 0)
        return 0;
    for (int index = 0; index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        if (point.y() < line.y() + line.height() || index == layout->lineCount() - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_PaintedTextRuns.cpp"
