#include "CorvelleUI/Calls/LiveNoteBulletText.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QVariantMap>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

LiveNoteBulletText::LiveNoteBulletText(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    relayout();
}

LiveNoteBulletText::~LiveNoteBulletText() = default;

void LiveNoteBulletText::setRuns(const QVariantList& runs)
{
    if (runs == runs_) {
        return;
    }
    runs_ = runs;
    selectionStart_ = selectionEnd_ = 0;
    relayout();
    Q_EMIT textChanged();
}

void LiveNoteBulletText::setStamp(const QString& stamp)
{
    if (stamp == stamp_) {
        return;
    }
    stamp_ = stamp;
    relayout();
    Q_EMIT textChanged();
}

void LiveNoteBulletText::setColor(const QColor& color)
{
    color_ = color;
    repaint();
    Q_EMIT styleChanged();
}

void LiveNoteBulletText::setFlagColor(const QColor& color)
{
    flagColor_ = color;
    relayout();
    Q_EMIT styleChanged();
}

void LiveNoteBulletText::setRefColor(const QColor& color)
{
    refColor_ = color;
    relayout();
    Q_EMIT styleChanged();
}

void LiveNoteBulletText::setPixelSize(qreal pixels)
{
    if (pixels == pixelSize_) {
        return;
    }
    pixelSize_ = pixels;
    relayout();
    Q_EMIT styleChanged();
}

QString LiveNoteBulletText::plainText() const
{
    QString text;
    for (const QVariant& run : runs_) {
        text += run.toMap().value(QStringLiteral("text")).toString();
    }
    return text;
}

QString LiveNoteBulletText::displayText() const
{
    return stamp_.isEmpty() ? plainText() : plainText() + QStringLiteral("  ") + stamp_;
}

QString LiveNoteBulletText::selectedText() const
{
    const int from = std::min(selectionStart_, selectionEnd_);
    const int to = std::max(selectionStart_, selectionEnd_);
    return displayText().mid(from, to - from);
}

int LiveNoteBulletText::lineCount() const
{
    return layout_ ? layout_->lineCount() : 0;
}

qreal LiveNoteBulletText::stampPixelSize(qreal bodyPixelSize)
{
    return std::max(bodyPixelSize - 2, 9.0);
}

QFont LiveNoteBulletText::bodyFont() const
{
    QFont font(GhostTheme::fontFamily());
    font.setPointSizeF(GhostTheme::points(pixelSize_));
    return font;
}

void LiveNoteBulletText::relayout()
{
    // Line breaks inside a run stay breaks; QTextLayout breaks at line separators only.
    QString text = displayText();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, bodyFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const QVariant& value : runs_) {
        const QVariantMap run = value.toMap();
        const int length = static_cast<int>(run.value(QStringLiteral("text")).toString().size());
        if (run.value(QStringLiteral("flagged")).toBool() && length > 0) {
            QTextLayout::FormatRange flagged;
            flagged.start = at;
            flagged.length = length;
            flagged.format.setUnderlineStyle(QTextCharFormat::DotLine);
            flagged.format.setUnderlineColor(flagColor_);
            formats.append(flagged);
        }
        at += length;
    }
    if (!stamp_.isEmpty()) {
        QTextLayout::FormatRange stamp;
        stamp.start = at + 2;
        stamp.length = static_cast<int>(stamp_.size());
        stamp.format.setFontPointSize(GhostTheme::points(stampPixelSize(pixelSize_)));
        stamp.format.setFontWeight(QFont::Medium);
        stamp.format.setForeground(refColor_);
        formats.append(stamp);
    }
    layout->setFormats(formats);
    const qreal available = width() > 0 ? width() : 1e7;
    qreal height = 0;
    qreal natural = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(available);
        line.setPosition({ 0, height });
        height += line.height();
        natural = std::max(natural, line.naturalTextWidth());
    }
    layout->endLayout();
    layout_ = std::move(layout);
    setImplicitWidth(std::ceil(std::min(natural, available)));
    setImplicitHeight(std::ceil(height));
    repaint();
    Q_EMIT laidOut();
}

void LiveNoteBulletText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        relayout();
    } else if (newGeometry.size() != oldGeometry.size()) {
        // Folded to nothing, the next frame lets go of the picture; unfolded, it is drawn anew.
        repaint();
    }
}

void LiveNoteBulletText::repaint()
{
    pictureStale_ = true;
    update();
}

void LiveNoteBulletText::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        pictureStale_ = true;
    }
    QQuickItem::itemChange(change, value);
}

QSGNode* LiveNoteBulletText::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    // The picture covers the item's rounded size, at the window's pixel ratio.
    const QSize size(qRound(width()), qRound(height()));
    if (size.isEmpty() || !layout_ || window() == nullptr) {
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
            paint(&painter);
        }
        // The texture lets go of the image once it is uploaded; the old texture goes with it. In
        // the window's shared atlas where it fits, so that the note's bullets draw as one batch
        // rather than one each.
        node->setTexture(window()->createTextureFromImage(picture, QQuickWindow::TextureCanUseAtlas));
        pictureStale_ = false;
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setRect(QRectF(QPointF(0, 0), size));
    node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
    return node;
}

void LiveNoteBulletText::paint(QPainter* painter) const
{
    if (!layout_) {
        return;
    }
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(color_);
    QList<QTextLayout::FormatRange> selections;
    if (selectionStart_ != selectionEnd_) {
        QTextLayout::FormatRange selected;
        selected.start = std::min(selectionStart_, selectionEnd_);
        selected.length = std::abs(selectionEnd_ - selectionStart_);
        QColor highlight = GhostTheme::accent();
        highlight.setAlphaF(0.35F);
        selected.format.setBackground(highlight);
        selections.append(selected);
    }
    layout_->draw(painter, { 0, 0 }, selections);
}

int LiveNoteBulletText::cursorAt(const QPointF& point) const
{
    if (!layout_ || layout_->lineCount() == 0) {
        return 0;
    }
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        if (point.y() < line.y() + line.height() || i == layout_->lineCount() - 1) {
            return line.xToCursor(point.x());
        }
    }
    return 0;
}

void LiveNoteBulletText::mousePressEvent(QMouseEvent* event)
{
    selectionStart_ = selectionEnd_ = cursorAt(event->position());
    forceActiveFocus(Qt::MouseFocusReason);
    repaint();
    Q_EMIT selectionChanged();
    event->accept();
}

void LiveNoteBulletText::mouseMoveEvent(QMouseEvent* event)
{
    selectionEnd_ = cursorAt(event->position());
    repaint();
    Q_EMIT selectionChanged();
    event->accept();
}

void LiveNoteBulletText::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void LiveNoteBulletText::selectAll()
{
    selectionStart_ = 0;
    selectionEnd_ = static_cast<int>(displayText().size());
    repaint();
    Q_EMIT selectionChanged();
}

void LiveNoteBulletText::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

} // namespace CorvelleUI

#include "moc_LiveNoteBulletText.cpp"
