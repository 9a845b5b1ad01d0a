// The face drawing: the free ghost, the perched scene and the recording-bar scene.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include "CharacterKit/ElapsedFormat.h"
#include "CharacterKit/RecordingBarLayout.h"
#include "CharacterUI/GhostRendererImpl.h"
#include "CharacterUI/GhostShapes.h"
#include "CharacterUI/GhostSymbols.h"
#include "CharacterUI/SceneCurves.h"

namespace CharacterUI {

using AppCore::Activity;
using AppCore::Mood;
using CharacterKit::ArmPose;
using CharacterKit::EdgeSide;
using CharacterKit::GradientStop;
using CharacterKit::RecordingBarLayout;
using CharacterKit::ResolvedSkinStyle;

namespace {

double sceneFiniteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Clamped; a value that is not a number counts as `low`.
double clampOr(double value, double low, double high)
{
    return value > low ? std::min(value, high) : low;
}

QColor recRed(double opacity = 1)
{
    return srgb(0.93, 0.19, 0.20, opacity);
}

QColor sceneAccent(const ResolvedSkinStyle& skin, double opacity = 1)
{
    return skin.glow ? toQColor(*skin.glow, opacity) : srgb(0.55, 0.67, 0.98, opacity);
}

// The shimmer: white light across the body from its top-leading corner.
const std::vector<GradientStop>& shimmerStops()
{
    static const std::vector<GradientStop> stops {
        { { { 1, 1, 1 }, 0 }, 0 },
        { { { 1, 1, 1 }, 0.18 }, 0.38 },
        { { { 1, 1, 1 }, 0.05 }, 0.55 },
        { { { 1, 1, 1 }, 0 }, 0.75 },
    };
    return stops;
}

// The arms' and paws' stops: the body's for the classic skin, its shaded stops for any other.
std::vector<GradientStop> limbStops(const ResolvedSkinStyle& skin, Mood mood)
{
    return skin.isClassic ? skin.gradientStops(mood) : skin.shadedStops(mood);
}

QPen outlinePen(const ResolvedSkinStyle& skin, double width)
{
    QPen pen(toQColor(skin.outline), width, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// The arm pose's target, in units of the drawing's side, for the right arm.
QPointF armTarget(ArmPose pose)
{
    switch (pose) {
    case ArmPose::tucked:
        return { 0.18, 0.06 };
    case ArmPose::gesture:
        return { 0.52, 0.14 };
    case ArmPose::coverEars:
        return { 0.40, -0.10 };
    }
    return { 0.18, 0.06 };
}

} // namespace

void GhostRenderer::Impl::paintFace(QPainter& painter, const GhostFace& face, QSizeF size)
{
    withOpacity(painter, clampOr(face.opacity, 0, 1), [&](QPainter& p) {
        if (face.activity == Activity::recording) {
            paintRecordingBar(p, face, size);
        } else if (face.perchProgress > 0.002) {
            paintPerched(p, face, size);
        } else {
            paintFreeGhost(p, face, size);
        }
    });
}

const CachedLayer& GhostRenderer::Impl::bodyLayer(Mood mood, double s)
{
    return layer({ LayerKind::body, static_cast<int>(mood) + (shadows() ? 8 : 0), s, 0, 0, dpr }, [&] {
        const ResolvedSkinStyle& skin = style();
        const QRectF square(-s / 2, -s / 2, s, s);
        std::optional<DropShadow> shadow;
        if (shadows())
            shadow = DropShadow { srgb(0, 0, 0, 0.16), 0.05 * s, QPointF(0, 0.035 * s) };
        return renderLayer(square, dpr, shadow, [&](QPainter& p) {
            const QPainterPath body = GhostShapes::zibBody(square);
            p.fillPath(body, boxGradient(skin.gradientStops(mood), square, skin.diagonal));
            if (!texture.isNull())
                fillWithTexture(p, texture, square, body);
            if (skin.shimmer)
                p.fillPath(body, boxGradient(shimmerStops(), square, true));
            p.strokePath(body, outlinePen(skin, std::max(0.006 * s, 1.0)));
        });
    });
}

void GhostRenderer::Impl::paintFreeGhost(QPainter& painter, const GhostFace& face, QSizeF size, bool withFeatures)
{
    const ResolvedSkinStyle& skin = style();
    const double s = std::min(size.width(), size.height());
    if (!(s > 0))
        return;
    painter.save();
    // From here on the origin is the centre of the drawing's square.
    painter.translate(size.width() / 2, size.height() / 2 + sceneFiniteOr(face.sink, 0) * s * 0.15);
    const double grow = 1 + 0.03 * sceneFiniteOr(face.leanZ, 0);
    painter.scale(grow, grow);
    const QRectF square(-s / 2, -s / 2, s, s);

    if (skin.glow && shadows()) {
        const double radius = s * std::max(sceneFiniteOr(skin.glowRadius, 0), 0.0) / 110;
        const double widest = std::max(radius, 1.0);
        layer({ LayerKind::halo, 0, s, 0, 0, dpr }, [&] {
            return renderLayer(square.adjusted(-widest, -widest, widest, widest), dpr, std::nullopt, [&](QPainter& p) {
                const QPainterPath body = GhostShapes::zibBody(square);
                const double opacities[] = { 0.55, 0.30, 0.14 };
                const double widths[] = { 0.4, 0.72, 1.0 };
                for (int i = 0; i < 3; ++i) {
                    QPen pen(toQColor(*skin.glow, opacities[i]), std::max(widths[i] * radius, 1.0), Qt::SolidLine,
                        Qt::FlatCap, Qt::SvgMiterJoin);
                    pen.setMiterLimit(10);
                    p.strokePath(body, pen);
                }
            });
        }).draw(painter);
    }

    const bool armsInFront = face.armPose == ArmPose::coverEars;
    if (!armsInFront)
        paintArms(painter, face, s);
    bodyLayer(face.mood, s).draw(painter);

    if (face.secretGlow > 0.001) {
        const CachedLayer& rings = layer({ LayerKind::rings, 0, s, 0, 0, dpr }, [&] {
            const double widest = std::max(s * 0.067, 1.0);
            return renderLayer(square.adjusted(-widest, -widest, widest, widest), dpr, std::nullopt, [&](QPainter& p) {
                const QPainterPath body = GhostShapes::zibBody(square);
                for (int i = 0; i < 5; ++i) {
                    const double t = i / 4.0;
                    p.strokePath(body,
                        QPen(sceneAccent(skin, 0.38 - 0.30 * t), std::max(s * (0.012 + 0.055 * t), 1.0), Qt::SolidLine,
                            Qt::FlatCap, Qt::SvgMiterJoin));
                }
            });
        });
        painter.save();
        painter.setOpacity(painter.opacity() * std::min(face.secretGlow, 1.0));
        rings.draw(painter);
        painter.restore();
    }

    // Brows.
    const double m = std::max(std::abs(face.browRaise), std::abs(face.browAsym));
    const double browStrength = std::min(1.8 * m, 1.0);
    if (browStrength > 0.02) {
        const QRectF box(-0.22 * s, -0.07 * s - 0.18 * s, 0.44 * s, 0.14 * s);
        QPen pen(toQColor(skin.ink, browStrength), 0.024 * s, Qt::SolidLine, Qt::RoundCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(GhostShapes::brows(box, clampOr(face.browRaise, -1, 1), clampOr(face.browAsym, -1, 1)), pen);
    }

    if (withFeatures)
        paintFeatures(painter, face, s);

    // Recording dot.
    const double r = face.recDot >= 1 ? 1.0 : face.recDot;
    if (r > 0.001) {
        const double pulse = face.reducedMotion
            ? 1.0
            : 0.6 + 0.4 * (0.5 + 0.5 * std::sin(std::numbers::pi * sceneFiniteOr(face.clock, 0)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(recRed(pulse * r));
        painter.drawEllipse(QPointF(0.3 * s, -0.3 * s), 0.055 * s, 0.055 * s);
    }

    if (armsInFront)
        paintArms(painter, face, s);
    painter.restore();
}

void GhostRenderer::Impl::paintFeatures(QPainter& painter, const GhostFace& face, double s)
{
    paintEyes(painter, face, s);
    const QRectF box(-0.1 * s, -0.08 * s + 0.17 * s, 0.2 * s, 0.16 * s);
    const QPen pen(toQColor(style().ink), 0.028 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(GhostShapes::mouth(box, clampOr(face.mouthOpen, 0, 1), clampOr(face.mouthCurve, -1, 1)), pen);
}

bool GhostRenderer::Impl::featuresOverPose(const GhostFace& face)
{
    return face.armPose != ArmPose::coverEars && face.opacity >= 1;
}

void GhostRenderer::Impl::paintArms(QPainter& painter, const GhostFace& face, double s)
{
    const ResolvedSkinStyle& skin = style();
    const QRectF square(-s / 2, -s / 2, s, s);
    const QPointF target = armTarget(face.armPose);
    const QBrush fill = boxGradient(limbStops(skin, face.mood), square, skin.diagonal);
    const QPen pen = outlinePen(skin, std::max(0.006 * s, 1.0));
    for (const auto& [side, value] : { std::pair { -1.0, face.armL }, std::pair { 1.0, face.armR } }) {
        const QPointF root(0.30 * s * side, 0.02 * s);
        const QPointF aim(target.x() * s * side, target.y() * s);
        const double reach = std::isnan(value) ? 0.0 : std::min(std::abs(value), 1.0);
        const QPointF tip = root + reach * (aim - root);
        const QPainterPath arm = GhostShapes::arm(square, root, tip, 0.075 * s);
        painter.fillPath(arm, fill);
        if (!texture.isNull())
            fillWithTexture(painter, texture, square, arm);
        painter.strokePath(arm, pen);
    }
}

void GhostRenderer::Impl::paintEyes(QPainter& painter, const GhostFace& face, double s)
{
    const ResolvedSkinStyle& skin = style();
    const double open = face.blink ? 0.0 : clampOr(face.eyeOpen, 0, 1);
    const double widen = clampOr(face.eyeWiden, 0, 1);
    const double ew = 0.155 * s;
    const double eh = 0.24 * s * open * (1 + 0.4 * widen);
    const double line = 0.028 * s;
    const double direction = face.edgeSide == EdgeSide::left ? 1.0 : (face.edgeSide == EdgeSide::right ? -1.0 : 0.0);
    const bool closed = eh <= line;
    const double height = closed ? line : eh;
    const double rim = skin.inkEdge ? 0.018 * s : 0.0;
    // The row lays out the eyes by their widest part, the rim when there is one.
    const double offset = 0.15 * s / 2 + (ew + rim) / 2;
    const double y = -0.05 * s;
    for (const double side : { -1.0, 1.0 }) {
        const QPointF centre(side * offset, y);
        if (skin.inkEdge) {
            const QRectF edge(centre.x() - (ew + rim) / 2, y - (height + rim) / 2, ew + rim, height + rim);
            painter.fillPath(GhostShapes::capsule(edge), toQColor(*skin.inkEdge));
        }
        painter.fillPath(
            GhostShapes::capsule(QRectF(centre.x() - ew / 2, y - height / 2, ew, height)), toQColor(skin.ink));
        if (!closed) {
            const QPointF highlight = centre
                + QPointF(s
                        * (0.028 * sceneFiniteOr(face.gaze.width, 0) - 0.018
                            + 0.02 * direction * sceneFiniteOr(face.gazeConverge, 0)),
                    s * (0.03 * sceneFiniteOr(face.gaze.height, 0) - 0.05));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.95f));
            painter.drawEllipse(highlight, 0.0225 * s, 0.0225 * s);
        }
    }
}

const CachedLayer& GhostRenderer::Impl::pawLayer(QSizeF pawSize, double radius, int side, Mood mood)
{
    return layer({ LayerKind::paw, side * 16 + static_cast<int>(mood) * 2 + (shadows() ? 1 : 0), pawSize.width(),
                     pawSize.height(), radius, dpr },
        [&] {
            const ResolvedSkinStyle& skin = style();
            const QRectF box(-pawSize.width() / 2, -pawSize.height() / 2, pawSize.width(), pawSize.height());
            const double reach = std::hypot(pawSize.width(), pawSize.height()) / 2;
            std::optional<DropShadow> shadow;
            if (shadows())
                shadow = DropShadow { srgb(0, 0, 0, 0.1), 2, QPointF(0, 1.5) };
            return renderLayer(QRectF(-reach, -reach, 2 * reach, 2 * reach), dpr, shadow, [&](QPainter& p) {
                // The left paw turns clockwise, the right one the other way.
                p.rotate(side < 0 ? 10 : -10);
                const QPainterPath paw = GhostShapes::roundedRect(box, radius);
                p.fillPath(paw, boxGradient(limbStops(skin, mood), box, skin.diagonal));
                if (!texture.isNull())
                    fillWithTexture(p, texture, box, paw);
                p.strokePath(paw, QPen(toQColor(skin.outline), 1));
            });
        });
}

void GhostRenderer::Impl::paintPerched(QPainter& painter, const GhostFace& face, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double s = std::min(w, h);
    const PerchCurves curves = PerchCurves::at(face.perchProgress, face.reducedMotion);
    const double line = h - 98;
    const double pw = 24.0 / 92 * s;
    const double ph = 26.0 / 92 * s;
    const double pawTop = line - 7.0 / 92 * s;
    const double pawCentres[] = { w / 2 - s / 2, w / 2 + s / 2 };

    // Contact shadows: soft radial gradients on the edge.
    if (shadows()) {
        auto contact = [&](QPointF centre, QSizeF ellipse, double radius, double strength) {
            if (!(strength > 0))
                return;
            QRadialGradient gradient(centre, radius);
            gradient.setColorAt(0, srgb(0, 0, 0, strength));
            gradient.setColorAt(1, srgb(0, 0, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(centre, ellipse.width() / 2, ellipse.height() / 2);
        };
        contact(QPointF(w / 2, line), QSizeF(0.36 * s, 0.06 * s), 0.18 * s, 0.05 * curves.settle);
        for (const double x : pawCentres)
            contact(QPointF(x, line + pw / 2), QSizeF(1.7 * pw, 0.6 * pw), 0.85 * pw, 0.12 * curves.paws);
    }

    GhostFace zib = face;
    zib.recordingPaused = false;
    zib.opacity = 1;
    zib.sceneProgress = 1;
    zib.stretch = zib.squash = zib.bobY = zib.perchProgress = 0;
    const double rise = ((h - s) / 2 + 0.09 * s) - (line - 0.52 * s);
    painter.save();
    painter.translate(0, -curves.settle * rise);
    paintFreeGhost(painter, zib, size);
    painter.restore();

    // The two paws do not overlap, so each takes the group's opacity on its own.
    if (curves.paws > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * curves.paws);
        painter.translate(0, (1 - curves.paws) * 7);
        for (int i = 0; i < 2; ++i)
            pawLayer(QSizeF(pw, ph), 0.11 * s, i == 0 ? -1 : 1, face.mood)
                .draw(painter, QPointF(pawCentres[i], pawTop + ph / 2));
        painter.restore();
    }
}

void GhostRenderer::Impl::paintRecordingBar(QPainter& painter, const GhostFace& face, QSizeF size)
{
    const ResolvedSkinStyle& skin = style();
    const RecordingBarLayout layout
        = RecordingBarLayout::forBands(face.recordingSeconds > 599, face.recordingSeconds > 3599);
    const QSizeF panel(layout.panelSize.width, layout.panelSize.height);
    const double sp = clampOr(face.sceneProgress, 0, 1);
    const RecordingBarCurves curves = RecordingBarCurves::at(sp, sceneFiniteOr(face.clock, 0), face.reducedMotion);
    const bool paused = face.recordingPaused;
    const auto& b = layout.barRect;
    const double top = panel.height() - b.maxY();
    const double bottom = panel.height() - b.minY();
    const double middle = panel.height() - b.midY();
    const QRectF bar(b.minX(), top, b.width(), b.height());
    const QPointF popAnchor(panel.width() / 2, bottom);

    painter.save();
    const double fit = std::min(size.height() / panel.height(), size.width() / panel.width());
    painter.translate(size.width() / 2, size.height());
    painter.scale(fit, fit);
    painter.translate(-panel.width() / 2, -panel.height());
    if (!face.reducedMotion)
        painter.translate(0, (1 - sp) * -28);

    withOpacity(painter, face.reducedMotion ? sp : 1.0, [&](QPainter& content) {
        auto popped = [&](QPainter& p) {
            p.translate(popAnchor);
            p.scale(1, curves.pop);
            p.translate(-popAnchor);
        };

        // The red glow: nine capsules ever further beyond the bar.
        if (shadows()) {
            withOpacity(content, curves.glowIn * (paused ? 0.35 : 1.0), [&](QPainter& p) {
                p.save();
                popped(p);
                const QColor red = recRed(0.05 * curves.glowPulse);
                for (int i = 0; i <= 8; ++i) {
                    const double g = 1.4 + 8.6 * i / 8;
                    p.fillPath(GhostShapes::capsule(bar.adjusted(-g, -g, g, g)), red);
                }
                p.restore();
            });
        }

        // The head, shrinking into the bar and peeking over it.
        {
            GhostFace head;
            head.activity = Activity::peeking;
            head.mood = face.mood;
            head.blink = face.blink;
            head.gaze = face.gaze;
            head.eyeOpen = face.eyeOpen;
            head.eyeWiden = face.eyeWiden;
            head.clock = face.clock;
            head.reducedMotion = face.reducedMotion;
            head.peek = 1;
            head.sceneProgress = 1;
            const RecordingBarHead place = RecordingBarHead::place(curves.head, top, bottom, bar.center().x(),
                layout.headPeek, face.edgeSide, face.gaze, sceneFiniteOr(face.bobY, 0));
            const double k = sceneFiniteOr(face.stretch, 0) + sceneFiniteOr(face.squash, 0);
            const double half = RecordingBarHead::side / 2;
            content.save();
            content.translate(place.centre.x, place.centre.y + half);
            content.scale(place.shrink, place.shrink);
            content.scale(1 - k, 1 + k);
            content.translate(-half, -RecordingBarHead::side);
            paintFreeGhost(content, head, QSizeF(RecordingBarHead::side, RecordingBarHead::side));
            content.restore();
        }

        // The bar and its items.
        content.save();
        popped(content);
        layer({ LayerKind::bar, shadows() ? 1 : 0, bar.width(), bar.height(), 0, dpr }, [&] {
            const QRectF local(0, 0, bar.width(), bar.height());
            std::optional<DropShadow> shadow;
            if (shadows())
                shadow = DropShadow { srgb(0, 0, 0, 0.12), 9, QPointF(0, 3) };
            return renderLayer(local, dpr, shadow, [&](QPainter& p) {
                p.fillPath(
                    GhostShapes::capsule(local), boxGradient(skin.gradientStops(Mood::neutral), local, skin.diagonal));
                // The border lies inside the edge.
                const QRectF inset = local.adjusted(0.5, 0.5, -0.5, -0.5);
                p.strokePath(GhostShapes::capsule(inset), QPen(toQColor(skin.outline), 1));
            });
        }).draw(content, bar.topLeft());

        withOpacity(content, curves.texts, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            if (paused) {
                p.setBrush(toQColor(skin.ink, 0.35));
            } else {
                const double pulse = face.reducedMotion
                    ? 1.0
                    : 0.6 + 0.4 * (0.5 + 0.5 * std::sin(std::numbers::pi * sceneFiniteOr(face.clock, 0)));
                p.setBrush(recRed(pulse));
            }
            p.drawEllipse(QPointF(layout.dotCenter.x, middle), 3, 3);

            const double labelRight = layout.notesButtonRect.minX();
            p.save();
            p.setClipRect(QRectF(layout.labelOrigin.x, middle - 10, labelRight - layout.labelOrigin.x, 20));
            if (!paused) {
                p.setPen(toQColor(skin.ink));
                drawTabularText(p, clockFont(),
                    QStringLiteral("REC ")
                        + QString::fromStdString(CharacterKit::ElapsedFormat::clock(face.recordingSeconds)),
                    layout.labelOrigin.x, middle);
            } else {
                const QColor color = toQColor(skin.ink, 0.8);
                const double symbolWidth = GhostSymbols::width(GhostSymbol::pauseFill, 9);
                p.fillPath(GhostSymbols::path(GhostSymbol::pauseFill, 9)
                               .translated(layout.labelOrigin.x + symbolWidth / 2, middle),
                    color);
                p.setPen(color);
                drawTabularText(
                    p, clockFont(), QStringLiteral("PAUSED"), layout.labelOrigin.x + symbolWidth + 4, middle);
            }
            p.restore();

            const struct {
                CharacterKit::Rect rect;
                GhostSymbol symbol;
                double size;
            } buttons[] = { { layout.notesButtonRect, GhostSymbol::squareAndPencil, 12 },
                { layout.stopButtonRect, GhostSymbol::stopFill, 11 } };
            for (const auto& button : buttons) {
                const QPointF centre(button.rect.midX(), middle);
                p.setPen(Qt::NoPen);
                p.setBrush(toQColor(skin.ink, 0.06));
                p.drawEllipse(centre, 11, 11);
                p.fillPath(GhostSymbols::path(button.symbol, button.size).translated(centre), toQColor(skin.ink, 0.7));
            }
        });
        content.restore();

        // The paws grip the bar's top edge, or are lifted off it while paused.
        if (curves.paws > 0) {
            const double dx = paused ? 16.5 : 23;
            const double dy = paused ? 16 : 3.5;
            content.save();
            content.setOpacity(content.opacity() * curves.paws);
            content.translate(0, (1 - curves.paws) * 7);
            for (const int side : { -1, 1 })
                pawLayer(QSizeF(12, 13), 5, side, Mood::neutral)
                    .draw(content, QPointF(bar.center().x() + side * dx, top - dy + 6.5));
            content.restore();
        }
    });
    painter.restore();
}

} // namespace CharacterUI
