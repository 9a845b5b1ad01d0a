#include "CorvelleUI/Room/ZibGlyphBody.h"

#include <algorithm>
#include <array>

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include "CharacterUI/PaintSupport.h"
#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

namespace {

struct ZibGlyphHemCurve {
    double x, y, controlX, controlY;
};

// From the right side's foot to the left's: four lobes 0.205 wide meeting in three cusps.
constexpr std::array<ZibGlyphHemCurve, 8> zibGlyphHem { {
    { 0.8075, 0.91, 0.91, 0.91 },
    { 0.705, 0.8075, 0.705, 0.91 },
    { 0.6025, 0.91, 0.705, 0.91 },
    { 0.5, 0.8075, 0.5, 0.91 },
    { 0.3975, 0.91, 0.5, 0.91 },
    { 0.295, 0.8075, 0.295, 0.91 },
    { 0.1925, 0.91, 0.295, 0.91 },
    { 0.09, 0.8075, 0.09, 0.91 },
} };

QRectF zibGlyphCentred(double centreX, double centreY, double width, double height)
{
    return { centreX - width / 2, centreY - height / 2, width, height };
}

void zibGlyphCapsule(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

QPainterPath ZibGlyphBody::path(const QRectF& rect)
{
    const auto at = [&rect](double u, double v) {
        return QPointF(rect.x() + u * rect.width(), rect.y() + v * rect.height());
    };
    QPainterPath figure;
    figure.moveTo(at(0.09, 0.8075));
    figure.lineTo(at(0.09, 0.4672));
    figure.quadTo(at(0.09, 0.09), at(0.4672, 0.09));
    figure.lineTo(at(0.5328, 0.09));
    figure.quadTo(at(0.91, 0.09), at(0.91, 0.4672));
    figure.lineTo(at(0.91, 0.8075));
    for (const auto& curve : zibGlyphHem) {
        figure.quadTo(at(curve.controlX, curve.controlY), at(curve.x, curve.y));
    }
    figure.closeSubpath();
    figure.setFillRule(Qt::WindingFill);
    return figure;
}

ZibGlyphLayout ZibGlyphLayout::of(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    ZibGlyphLayout layout;
    layout.outlineWidth = std::max(0.5, 0.007 * w);
    const double eyeWidth = 0.155 * w;
    const double eyeHeight = 0.24 * h;
    const double growth = std::max(0.8, 0.02 * w);
    layout.leftEye = zibGlyphCentred(0.3475 * w, 0.45 * h, eyeWidth, eyeHeight);
    layout.rightEye = zibGlyphCentred(0.6525 * w, 0.45 * h, eyeWidth, eyeHeight);
    layout.leftHalo = zibGlyphCentred(0.3475 * w, 0.45 * h, eyeWidth + 2 * growth, eyeHeight + 2 * growth);
    layout.rightHalo = zibGlyphCentred(0.6525 * w, 0.45 * h, eyeWidth + 2 * growth, eyeHeight + 2 * growth);
    const double glint = 0.045 * w;
    layout.leftGlint = zibGlyphCentred(0.329 * w, 0.4 * h, glint, glint);
    layout.rightGlint = zibGlyphCentred(0.634 * w, 0.4 * h, glint, glint);
    layout.mouth = zibGlyphCentred(0.5 * w, 0.67 * h, 0.2 * w, std::max(1.0, 0.0283 * w));
    return layout;
}

void paintZibGlyph(QPainter& painter, QSizeF size, bool marble, const QImage& texture)
{
    if (size.isEmpty()) {
        return;
    }
    const QRectF frame(QPointF(0, 0), size);
    const QPainterPath body = ZibGlyphBody::path(frame);
    const ZibGlyphLayout layout = ZibGlyphLayout::of(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, GhostTheme::surfaceBottom());
    painter.fillPath(body, fill);
    if (marble && !texture.isNull()) {
        CharacterUI::fillWithTexture(painter, texture, frame, body);
    }
    QColor outline = marble ? ZibGlyphColors::marbleOutline() : ZibGlyphColors::plainOutline();
    outline.setAlphaF(static_cast<float>(
        marble ? ZibGlyphColors::marbleOutlineOpacity : ZibGlyphColors::plainOutlineOpacity));
    QPen pen(outline, layout.outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(body, pen);

    if (marble) {
        zibGlyphCapsule(painter, layout.leftHalo, ZibGlyphColors::eyeHalo());
        zibGlyphCapsule(painter, layout.rightHalo, ZibGlyphColors::eyeHalo());
    }
    zibGlyphCapsule(painter, layout.leftEye, GhostTheme::ink());
    zibGlyphCapsule(painter, layout.rightEye, GhostTheme::ink());
    const QColor glint = QColor::fromRgbF(1, 1, 1, 0.95F);
    painter.setBrush(glint);
    painter.drawEllipse(layout.leftGlint);
    painter.drawEllipse(layout.rightGlint);
    zibGlyphCapsule(painter, layout.mouth, GhostTheme::ink());
    painter.restore();
}

} // namespace CorvelleUI
