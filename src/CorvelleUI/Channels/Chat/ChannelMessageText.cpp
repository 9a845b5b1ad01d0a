#include "CorvelleUI/Channels/Chat/ChannelMessageText.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

ChannelMessageText::ChannelMessageText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

ChannelMessageText::~ChannelMessageText() = default;

void ChannelMessageText::setRuns(const QVariantList& runs)
{
    if (runs == runs_)
        return;
    runs_ = runs;
    text_.clear();
    mentions_.clear();
    for (const QVariant& value : runs_) {
        const QVariantMap run = value.toMap();
        const QString piece = run.value(QStringLiteral("text")).toString();
        const int begin = static_cast<int>(text_.size());
        text_ += piece;
        if (run.value(QStringLiteral("mention")).toBool() && !piece.isEmpty())
            mentions_.push_back({ begin, static_cast<int>(text_.size()) });
    }
    invalidate();
    Q_EMIT runsChanged();
}

void ChannelMessageText::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    invalidate();
    Q_EMIT styleChanged();
}

void ChannelMessageText::setMentionColor(const QColor& color)
{
    if (color == mentionColor_)
        return;
    mentionColor_ = color;
    invalidate();
    Q_EMIT styleChanged();
}

void ChannelMessageText::setPixelSize(qreal pixels)
{
    if (pixels == pixelSize_ || pixels <= 0)
        return;
    pixelSize_ = pixels;
    invalidate();
    Q_EMIT styleChanged();
}

void ChannelMessageText::setMaximumWidth(qreal width)
{
    if (width == maximumWidth_)
        return;
    maximumWidth_ = width;
    invalidate();
    Q_EMIT styleChanged();
}

void ChannelMessageText::setAlignRight(bool right)
{
    if (right == alignRight_)
        return;
    alignRight_ = right;
    invalidate();
    Q_EMIT styleChanged();
}

int ChannelMessageText::lineCount() const
{
    layoutNow();
    return layout_ ? layout_->lineCount() : 0;
}

void ChannelMessageText::invalidate()
{
    dirty_ = true;
    polish();
}

void ChannelMessageText::updatePolish()
{
    layoutNow();
}

void ChannelMessageText::layoutNow() const
{
    if (dirty_)
        const_cast<ChannelMessageText*>(this)->relayout();
}

QFont ChannelMessageText::baseFont() const
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(GhostTheme::points(pixelSize_));
    return font;
}

void ChannelMessageText::relayout()
{
    QString shown = text_;
    if (shown.size() > maxDrawnLength) {
        qsizetype cut = maxDrawnLength;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    // QTextLayout breaks lines at line separators only.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, baseFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const int length = static_cast<int>(shown.size());
    QList<QTextLayout::FormatRange> formats;
    for (const Span& span : mentions_) {
        QTextLayout::FormatRange format;
        format.start = std::min(span.begin, length);
        format.length = std::min(span.end, length) - format.start;
        if (format.length <= 0)
            continue;
        format.format.setFontWeight(QFont::DemiBold);
        format.format.setForeground(mentionColor_);
        formats.append(format);
    }
    layout->setFormats(formats);

    const qreal available = maximumWidth_ > 0 ? maximumWidth_ : width() > 0 ? width() : 1e7;
    // First the natural width, then each line placed against it: own messages hug the right.
    qreal natural = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(available);
        natural = std::max(natural, line.naturalTextWidth());
    }
    layout->endLayout();
    const qreal box = std::ceil(std::min(natural, available));
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(available);
        const qreal x = alignRight_ ? std::max<qreal>(0, box - line.naturalTextWidth()) : 0;
        line.setPosition({ x, height });
        height += line.height();
    }
    layout->endLayout();
    layout_ = std::move(layout);
    dirty_ = false;
    setImplicitWidth(box);
    setImplicitHeight(std::ceil(height));
    update();
    Q_EMIT laidOut();
}

QVariantList ChannelMessageText::mentionSpans() const
{
    layoutNow();
    QVariantList spans;
    if (!layout_)
        return spans;
    for (const Span& span : mentions_) {
        const QTextLine line = layout_->lineForTextPosition(span.begin);
        if (!line.isValid())
            continue;
        spans.append(QVariantMap { { QStringLiteral("text"), text_.mid(span.begin, span.end - span.begin) },
            { QStringLiteral("x"), line.cursorToX(span.begin) },
            { QStringLiteral("y"), line.position().y() + line.height() / 2 } });
    }
    return spans;
}

void ChannelMessageText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && maximumWidth_ <= 0)
        invalidate();
}

void ChannelMessageText::paint(QPainter* painter)
{
    layoutNow();
    if (!layout_)
        return;
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(color_);
    layout_->draw(painter, { 0, 0 });
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ChannelMessageText.cpp"
