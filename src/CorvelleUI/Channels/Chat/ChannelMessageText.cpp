#include "CorvelleUI/Channels/Chat/ChannelMessageText.h"

#include <QTextLine>
#include <QVariantMap>

namespace CorvelleUI {

ChannelMessageText::ChannelMessageText(QQuickItem* parent)
    : PaintedTextRuns(Relayout::beforeNextFrame, parent)
{
    setAntialiasing(true);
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

void ChannelMessageText::setMentionColor(const QColor& color)
{
    if (color == mentionColor_)
        return;
    mentionColor_ = color;
    invalidate();
    Q_EMIT styleChanged();
}

void ChannelMessageText::setAlignRight(bool right)
{
    if (right == alignRight_)
        return;
    alignRight_ = right;
    setLineAlignment(right ? LineAlignment::right : LineAlignment::leading);
    Q_EMIT styleChanged();
}

PaintedTextRuns::Runs ChannelMessageText::compose() const
{
    Runs composed { clippedForDrawing(text_), {} };
    for (const Span& span : mentions_) {
        QTextLayout::FormatRange format;
        format.start = span.begin;
        format.length = span.end - span.begin;
        format.format.setFontWeight(QFont::DemiBold);
        format.format.setForeground(mentionColor_);
        composed.formats.append(format);
    }
    return composed;
}

QVariantList ChannelMessageText::mentionSpans() const
{
    QVariantList spans;
    const QTextLayout* layout = textLayout();
    if (layout == nullptr)
        return spans;
    for (const Span& span : mentions_) {
        const QTextLine line = layout->lineForTextPosition(span.begin);
        if (!line.isValid())
            continue;
        spans.append(QVariantMap { { QStringLiteral("text"), text_.mid(span.begin, span.end - span.begin) },
            { QStringLiteral("x"), line.cursorToX(span.begin) },
            { QStringLiteral("y"), line.position().y() + line.height() / 2 } });
    }
    return spans;
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ChannelMessageText.cpp"
