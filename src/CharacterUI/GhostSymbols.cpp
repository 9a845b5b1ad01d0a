#include "CharacterUI/GhostSymbols.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

namespace CharacterUI {

namespace GhostSymbols {

namespace {

QPainterPath stroked(const QPainterPath& line, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

} // namespace

QPainterPath path(GhostSymbol symbol, double pixelSize)
{
    const double s = pixelSize;
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    switch (symbol) {
    case GhostSymbol::checkmarkCircleFill: {
        const double r = 0.56 * s;
        QPainterPath disc;
        disc.addEllipse(QPointF(), r, r);
        QPainterPath check;
        check.moveTo(-0.26 * s, 0.01 * s);
        check.lineTo(-0.07 * s, 0.2 * s);
        check.lineTo(0.27 * s, -0.2 * s);
        result = disc.subtracted(stroked(check, 0.13 * s));
        break;
    }
    case GhostSymbol::pauseFill: {
        const double h = 0.78 * s;
        const double w = 0.22 * s;
        const double gap = 0.16 * s;
        result.addRoundedRect(QRectF(-gap / 2 - w, -h / 2, w, h), 0.05 * s, 0.05 * s);
        result.addRoundedRect(QRectF(gap / 2, -h / 2, w, h), 0.05 * s, 0.05 * s);
        break;
    }
    case GhostSymbol::stopFill: {
        const double side = 0.72 * s;
        result.addRoundedRect(QRectF(-side / 2, -side / 2, side, side), 0.14 * s, 0.14 * s);
        break;
    }
    case GhostSymbol::squareAndPencil: {
        const double line = 0.09 * s;
        // A square open at its top-right corner, where the pencil comes in.
        QPainterPath square;
        const double half = 0.4 * s;
        square.moveTo(0.05 * s, -half);
        square.lineTo(-half + 0.12 * s, -half);
        square.quadTo(QPointF(-half, -half), QPointF(-half, -half + 0.12 * s));
        square.lineTo(-half, half - 0.12 * s);
        square.quadTo(QPointF(-half, half), QPointF(-half + 0.12 * s, half));
        square.lineTo(half - 0.12 * s, half);
        square.quadTo(QPointF(half, half), QPointF(half, half - 0.12 * s));
        square.lineTo(half, -0.05 * s);
        result = stroked(square, line);
        // The pencil: a thick stroke from the square's middle to beyond its top-right corner,
        // with a pointed tip.
        QPainterPath body;
        body.moveTo(-0.02 * s, 0.06 * s);
        body.lineTo(0.42 * s, -0.38 * s);
        result = result.united(stroked(body, 0.17 * s, Qt::FlatCap));
        QPainterPath tip;
        tip.moveTo(-0.02 * s - 0.06 * s, 0.06 * s - 0.06 * s);
        tip.lineTo(-0.02 * s + 0.06 * s, 0.06 * s + 0.06 * s);
        tip.lineTo(-0.16 * s, 0.2 * s);
        tip.closeSubpath();
        result = result.united(tip);
        break;
    }
    }
    return result;
}

double width(GhostSymbol symbol, double pixelSize)
{
    switch (symbol) {
    case GhostSymbol::checkmarkCircleFill:
        return 1.12 * pixelSize;
    case GhostSymbol::pauseFill:
        return 0.6 * pixelSize;
    case GhostSymbol::stopFill:
        return 0.72 * pixelSize;
    case GhostSymbol::squareAndPencil:
        return 0.9 * pixelSize;
    }
    return pixelSize;
}

} // namespace GhostSymbols

QFont interfaceFont(int pixelSize, QFont::Weight weight, double letterSpacing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void warmInterfaceFont()
{
    QFontDatabase::families();
    const QFontMetricsF metrics(interfaceFont(11, QFont::DemiBold));
    metrics.horizontalAdvance(QStringLiteral("Cursor 0:00"));
}

double drawTabularText(QPainter& painter, const QFont& font, const QString& text, double x, double midY)
{
    const QFontMetricsF metrics(font);
    double digitWidth = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        digitWidth = std::max(digitWidth, metrics.horizontalAdvance(QChar(digit)));
    const double baseline = midY + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    double pen = x;
    QString run;
    double runStart = x;
    auto flush = [&] {
        if (!run.isEmpty()) {
            painter.drawText(QPointF(runStart, baseline), run);
            run.clear();
        }
    };
    for (const QChar c : text) {
        if (c.isDigit()) {
            flush();
            const double advance = metrics.horizontalAdvance(c);
            painter.drawText(QPointF(pen + (digitWidth - advance) / 2, baseline), QString(c));
            pen += digitWidth;
            runStart = pen;
        } else {
            if (run.isEmpty())
                runStart = pen;
            run.append(c);
            pen += metrics.horizontalAdvance(c);
        }
    }
    flush();
    return pen - x;
}

} // namespace CharacterUI
