#include "CorvelleUI/Calls/LiveNoteBulletText.h"

#include <algorithm>
#include <cstdlib>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantMap>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

LiveNoteBulletText::LiveNoteBulletText(QQuickItem* parent)
    : PaintedTextRuns(Relayout::atOnce, parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    invalidate();
}

LiveNoteBulletText::~LiveNoteBulletText() = default;

void LiveNoteBulletText::setRuns(const QVariantList& runs)
{
    if (runs == runs_) {
        return;
    }
    runs_ = runs;
    selectionStart_ = selectionEnd_ = 0;
    invalidate();
    Q_EMIT textChanged();
}

void LiveNoteBulletText::setStamp(const QString& stamp)
{
    if (stamp == stamp_) {
        return;
    }
    stamp_ = stamp;
    invalidate();
    Q_EMIT textChanged();
}

void LiveNoteBulletText::setFlagColor(const QColor& color)
{
    flagColor_ = color;
    invalidate();
    Q_EMIT styleChanged();
}

void LiveNoteBulletText::setRefColor(const QColor& color)
{
    refColor_ = color;
    invalidate();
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

qreal LiveNoteBulletText::stampPixelSize(qreal bodyPixelSize)
{
    return std::max(bodyPixelSize - 2, 9.0);
}

QFont LiveNoteBulletText::baseFont() const
{
    QFont font(GhostTheme::fontFamily());
    font.setPointSizeF(GhostTheme::points(pixelSize()));
    return font;
}

PaintedTextRuns::Runs LiveNoteBulletText::compose() const
{
    Runs composed { displayText(), {} };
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
            composed.formats.append(flagged);
        }
        at += length;
    }
    if (!stamp_.isEmpty()) {
        QTextLayout::FormatRange stamp;
        stamp.start = at + 2;
        stamp.length = static_cast<int>(stamp_.size());
        stamp.format.setFontPointSize(GhostTheme::points(stampPixelSize(pixelSize())));
        stamp.format.setFontWeight(QFont::Medium);
        stamp.format.setForeground(refColor_);
        composed.formats.append(stamp);
    }
    return composed;
}

void LiveNoteBulletText::paint(QPainter* painter) const
{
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
    drawText(painter, selections);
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
    PaintedTextRuns::keyPressEvent(event);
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
