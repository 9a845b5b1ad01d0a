#include "CharacterUI/GhostRenderer.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include "CharacterUI/GhostRendererImpl.h"
#include "CharacterUI/GhostShapes.h"
#include "CharacterUI/GhostSymbols.h"
#include "CharacterUI/SceneCurves.h"

namespace CharacterUI {

using AppCore::Activity;
using CharacterKit::CharacterFrame;
using CharacterKit::ResolvedSkinStyle;

namespace {

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The bubble's hairline: grey 0.55.
QColor hairline(double opacity)
{
    return srgb(0.55, 0.55, 0.55, opacity);
}

QColor accent(const ResolvedSkinStyle& skin, double opacity = 1)
{
    return skin.glow ? toQColor(*skin.glow, opacity) : srgb(0.55, 0.67, 0.98, opacity);
}

enum class BubbleContent { soundBars, typingDots, label };

BubbleContent bubbleContent(const CharacterFrame& frame)
{
    switch (frame.activity) {
    case Activity::listening:
        return BubbleContent::soundBars;
    case Activity::processing:
        return BubbleContent::typingDots;
    case Activity::delivering:
        return BubbleContent::label;
    default:
        return frame.deliveredLabel.empty() ? BubbleContent::typingDots : BubbleContent::label;
    }
}

// Pose values are kept to 1/256: an eye, a brow or an arm then moves by at most a tenth of a
// point between two neighbouring values at the ghost's size, and a spring settling over many
// frames makes a handful of pose images instead of one a frame. Values that are not numbers are
// kept as they are: the drawing has its own fallbacks for them.
double posed(double value)
{
    return std::isfinite(value) ? std::round(value * 256) / 256 : value;
}

// What the pose image of a free ghost is drawn from: the fields the drawing reads, at the
// precision above, with the body's motion (sink and depth lean are composed like the rest), the
// eyes and mouth where they are drawn over the image (featuresOverPose) and the fields of other
// scenes taken out. The recording dot's pulse follows the clock, at 30 steps a second; without
// the dot the clock plays no part.
GhostFace poseFace(const GhostFace& face)
{
    GhostFace pose;
    pose.activity = face.activity;
    pose.mood = face.mood;
    pose.blink = face.blink;
    pose.gaze = { posed(face.gaze.width), posed(face.gaze.height) };
    pose.edgeSide = face.edgeSide;
    pose.gazeConverge = posed(face.gazeConverge);
    pose.eyeOpen = posed(face.eyeOpen);
    pose.eyeWiden = posed(face.eyeWiden);
    pose.browRaise = posed(face.browRaise);
    pose.browAsym = posed(face.browAsym);
    pose.mouthOpen = posed(face.mouthOpen);
    pose.mouthCurve = posed(face.mouthCurve);
    pose.armL = posed(face.armL);
    pose.armR = posed(face.armR);
    pose.armPose = face.armPose;
    pose.recDot = face.recDot >= 1 ? 1.0 : posed(face.recDot);
    pose.opacity = posed(face.opacity);
    pose.secretGlow = posed(face.secretGlow);
    if (GhostRenderer::Impl::featuresOverPose(pose)) {
        // The eyes and the mouth are drawn over the pose image, not in it.
        pose.blink = false;
        pose.edgeSide = CharacterKit::EdgeSide::none;
        pose.gaze = {};
        pose.gazeConverge = 0;
        pose.eyeOpen = 0;
        pose.eyeWiden = 0;
        pose.mouthOpen = 0;
        pose.mouthCurve = 0;
    }
    pose.peek = 0;
    pose.sink = 0;
    pose.leanZ = 0;
    if (pose.recDot > 0.001) {
        pose.reducedMotion = face.reducedMotion;
        if (!face.reducedMotion)
            pose.clock = std::isfinite(face.clock) ? std::round(face.clock * 30) / 30 : 0;
    }
    return pose;
}

} // namespace

const CachedLayer& GhostRenderer::Impl::poseLayer(const GhostFace& face, QSizeF box)
{
    const GhostFace pose = poseFace(face);
    for (auto at = poses.begin(); at != poses.end(); ++at) {
        if (at->face == pose && at->box == box && at->devicePixelRatio == dpr) {
            if (at + 1 != poses.end())
                std::rotate(at, at + 1, poses.end());
            return poses.back().layer;
        }
    }
    // A gesture (and a blink where the eyes are in the image) passes through a pose image a
    // frame; the rest pose comes back after it.
    if (poses.size() >= 6)
        poses.erase(poses.begin());
    // Room around the box for the shadow, the halo and rings, and arms held out.
    const double margin = 0.4 * std::min(box.width(), box.height());
    CachedLayer layer = renderLayer(
        QRectF(QPointF(), box).adjusted(-margin, -margin, margin, margin), dpr, std::nullopt, [&](QPainter& p) {
            if (featuresOverPose(pose))
                paintFreeGhost(p, pose, box, false);
            else
                paintFace(p, pose, box);
        });
    poses.push_back({ pose, box, dpr, cropToDrawn(std::move(layer)) });
    return poses.back().layer;
}

const QFont& GhostRenderer::Impl::labelFont()
{
    if (!labelFontMade) {
        labelFontMade = interfaceFont(static_cast<int>(BubbleLayout::labelPixelSize), QFont::DemiBold, 0.5);
    }
    return *labelFontMade;
}

const QFont& GhostRenderer::Impl::clockFont()
{
    if (!clockFontMade) {
        clockFontMade = interfaceFont(11, QFont::DemiBold);
    }
    return *clockFontMade;
}

void GhostRenderer::Impl::useSkin(const ResolvedSkinStyle& style)
{
    if (skin && *skin == style)
        return;
    skin = style;
    layers.clear();
    poses.clear();
    texture = style.texture ? textureImage(*style.texture) : QImage();
}

QPainter* GhostRenderer::Impl::beginGroup(QPainter& outer)
{
    QPaintDevice* device = outer.device();
    const double ratio = device->devicePixelRatioF();
    const QSize pixels(device->width() * device->devicePixelRatio(), device->height() * device->devicePixelRatio());
    if (scratch.size() <= depth)
        scratch.resize(depth + 1);
    QImage& image = scratch[depth];
    if (image.size() != pixels || image.devicePixelRatio() != ratio) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
    }
    image.fill(Qt::transparent);
    ++depth;
    auto* group = new QPainter(&image);
    group->setRenderHints(outer.renderHints());
    group->setWorldTransform(outer.worldTransform());
    return group;
}

void GhostRenderer::Impl::endGroup(QPainter& outer, QPainter* group, double opacity)
{
    group->end();
    delete group;
    --depth;
    outer.save();
    outer.resetTransform();
    outer.setOpacity(outer.opacity() * std::clamp(opacity, 0.0, 1.0));
    outer.drawImage(QPointF(), scratch[depth]);
    outer.restore();
}

void GhostRenderer::Impl::setLabel(std::string_view label)
{
    if (!labelText.isNull() && label == labelSource)
        return;
    labelSource = std::string(label);
    labelText = QString::fromStdString(BubbleLayout::arrowText(label));
    labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(labelText);
}

void GhostRenderer::Impl::paintBubble(QPainter& painter, const CharacterFrame& frame, QSizeF size)
{
    using namespace BubbleLayout;
    const double open = frame.bubbleScale;
    if (!(open > 0.01))
        return;
    const ResolvedSkinStyle& skin = style();
    const BubbleContent content = bubbleContent(frame);
    const double checkWidth = GhostSymbols::width(GhostSymbol::checkmarkCircleFill, labelPixelSize);
    double contentWidth = content == BubbleContent::soundBars ? soundBarsWidth : typingDotsWidth;
    if (content == BubbleContent::label) {
        setLabel(frame.deliveredLabel.view());
        contentWidth = checkWidth + labelGap + labelWidth;
    }
    const double pillWidth = contentWidth + 2 * paddingX;
    const bool tailOnLeft = frame.edgeSide == CharacterKit::EdgeSide::left;
    const QRectF stack(size.width() / 2 - pillWidth / 2, size.height() / 2 - stackHeight / 2, pillWidth, stackHeight);
    const double lean = finiteOr(frame.lean, 0);
    const double bob = finiteOr(frame.bobY, 0);

    painter.save();
    painter.translate((tailOnLeft ? 30 : -30) + 0.9 * lean, -66 - 0.4 * bob);
    withOpacity(painter, std::min(open, 1.0), [&](QPainter& p) {
        const QPointF anchor = tailOnLeft ? stack.bottomLeft() : stack.bottomRight();
        p.translate(anchor);
        p.scale(open, open);
        p.translate(-anchor);

        const QRectF pill(stack.left(), stack.top(), pillWidth, pillHeight);
        const std::optional<DropShadow> pillShadow
            = shadows() ? std::optional(DropShadow { srgb(0, 0, 0, 0.10), 5, QPointF(0, 2) }) : std::nullopt;
        // The pill at the origin, so that one image serves every position.
        const QRectF localPill(0, 0, pillWidth, pillHeight);
        const CachedLayer& pillLayer
            = layer({ LayerKind::pill, static_cast<int>(content) + (shadows() ? 8 : 0), pillWidth, 0, 0, dpr,
                        content == BubbleContent::label ? labelText : QString() },
                [&] {
                    const CachedLayer background = renderLayer(localPill, dpr, pillShadow, [&](QPainter& lp) {
                        const QPainterPath capsule = GhostShapes::capsule(localPill);
                        lp.fillPath(capsule, Qt::white);
                        lp.strokePath(capsule, QPen(hairline(0.16), 1));
                    });
                    if (content != BubbleContent::label)
                        return background;
                    return renderLayer(localPill, dpr, std::nullopt, [&](QPainter& lp) {
                        background.draw(lp);
                        const double mid = paddingY + contentHeight / 2;
                        const QPainterPath check = GhostSymbols::path(GhostSymbol::checkmarkCircleFill, labelPixelSize)
                                                       .translated(paddingX + checkWidth / 2, mid);
                        lp.fillPath(check, accent(skin));
                        lp.setPen(toQColor(skin.ink, 0.65));
                        lp.setFont(labelFont());
                        const QFontMetricsF metrics(labelFont());
                        lp.drawText(
                            QPointF(paddingX + checkWidth + labelGap, mid + (metrics.ascent() - metrics.descent()) / 2),
                            labelText);
                    });
                });
        pillLayer.draw(p, pill.topLeft());

        const CachedLayer& tails = layer(
            { LayerKind::tailDots, (tailOnLeft ? 1 : 0) + (shadows() ? 2 : 0), 0, 0, 0, dpr }, [&] {
                const QRectF local(0, 0, pillWidth, stackHeight);
                const std::optional<DropShadow> dotShadow
                    = shadows() ? std::optional(DropShadow { srgb(0, 0, 0, 0.08), 2.5, QPointF(0, 1) }) : std::nullopt;
                // Only the dots' corner of the stack: the image is placed by the aligned edge.
                const QRectF area(0, pillHeight, largeDotInset + largeDot, stackHeight - pillHeight);
                return renderLayer(area, dpr, dotShadow, [&](QPainter& lp) {
                    const QRectF large(largeDotInset, pillHeight + spacing, largeDot, largeDot);
                    const QRectF small(smallDotInset, pillHeight + spacing + largeDot + spacing, smallDot, smallDot);
                    for (const QRectF& dot : { large, small }) {
                        QPainterPath circle;
                        circle.addEllipse(dot);
                        lp.fillPath(circle, Qt::white);
                        lp.strokePath(circle, QPen(hairline(0.14), 0.8));
                    }
                    (void)local;
                });
            });
        if (tailOnLeft) {
            tails.draw(p, stack.topLeft());
        } else {
            // Mirrored about the stack's vertical middle: the dots sit in from the right edge.
            p.save();
            p.translate(stack.right(), stack.top());
            p.scale(-1, 1);
            tails.draw(p);
            p.restore();
        }

        const double mid = stack.top() + paddingY + contentHeight / 2;
        const double left = stack.left() + paddingX;
        const double t = finiteOr(frame.clock, 0);
        if (content == BubbleContent::soundBars) {
            const double level = soundLevel(frame.waveEnergy, frame.audioLevel);
            const QColor color = accent(skin, 0.9);
            for (int i = 0; i < 5; ++i) {
                const double h = soundBarHeight(i, level, t);
                const QRectF bar(left + i * (barWidth + barGap), mid - h / 2, barWidth, h);
                p.fillPath(GhostShapes::capsule(bar), color);
            }
        } else if (content == BubbleContent::typingDots) {
            for (int i = 0; i < 3; ++i) {
                const double pulse = dotPulse(i, t);
                const double side = dotSide * (0.75 + 0.25 * pulse);
                const QPointF centre(left + i * (dotSide + dotGap) + dotSide / 2, mid);
                p.setPen(Qt::NoPen);
                p.setBrush(toQColor(skin.ink, 0.3 + 0.55 * pulse));
                p.drawEllipse(centre, side / 2, side / 2);
            }
        }
    });
    painter.restore();
}

GhostRenderer::GhostRenderer()
    : impl_(std::make_unique<Impl>())
{
}

GhostRenderer::~GhostRenderer() = default;

void GhostRenderer::setTransparency(Transparency transparency)
{
    if (impl_->transparency == transparency)
        return;
    impl_->transparency = transparency;
    impl_->layers.clear();
    impl_->poses.clear();
}

Transparency GhostRenderer::transparency() const
{
    return impl_->transparency;
}

void GhostRenderer::paintFrame(
    QPainter& painter, const CharacterFrame& frame, const ResolvedSkinStyle& skin, QSizeF size, double devicePixelRatio)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    Impl& d = *impl_;
    d.useSkin(skin);
    d.dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const GhostFace face = GhostFace::fromFrame(frame);
    if (frame.activity == Activity::recording) {
        d.paintFace(painter, face, size);
    } else {
        // The ghost's box, with the body motion fading out as the ghost perches.
        const double w = 1 - std::clamp(finiteOr(frame.perchProgress, 0), 0.0, 1.0);
        const QRectF box(size.width() / 2 - 55, size.height() / 2 - 62, 110, 124);
        const QPointF bottom(box.center().x(), box.bottom());
        const QPointF pivot(box.left() + 0.5 * box.width(), box.top() + 0.92 * box.height());
        const double k = w * (finiteOr(frame.stretch, 0) + finiteOr(frame.squash, 0));
        const double grow = 1 + w * (finiteOr(frame.scale, 1) - 1);
        painter.save();
        painter.translate(0, -w * finiteOr(frame.bobY, 0));
        painter.translate(bottom);
        painter.scale(grow, grow);
        painter.scale(1 - k, 1 + k);
        painter.translate(-bottom);
        painter.translate(pivot);
        painter.rotate(finiteOr(frame.lean, 0) * w);
        painter.translate(-pivot);
        painter.translate(box.topLeft());
        if (face.perchProgress > 0.002) {
            d.paintFace(painter, face, box.size());
        } else {
            // The free ghost composes its pose image: sinking and leaning in depth move and scale
            // the drawing about the box's centre, as they would move and scale its paths.
            const double s = std::min(box.width(), box.height());
            const QPointF centre(box.width() / 2, box.height() / 2);
            const double depth = 1 + 0.03 * finiteOr(face.leanZ, 0);
            painter.translate(centre + QPointF(0, finiteOr(face.sink, 0) * s * 0.15));
            painter.scale(depth, depth);
            painter.translate(-centre);
            d.poseLayer(face, box.size()).draw(painter);
            if (Impl::featuresOverPose(poseFace(face))) {
                // At the pose's precision, as they would be drawn in it.
                GhostFace features = face;
                features.gaze = { posed(face.gaze.width), posed(face.gaze.height) };
                features.gazeConverge = posed(face.gazeConverge);
                features.eyeOpen = posed(face.eyeOpen);
                features.eyeWiden = posed(face.eyeWiden);
                features.mouthOpen = posed(face.mouthOpen);
                features.mouthCurve = posed(face.mouthCurve);
                painter.translate(centre);
                d.paintFeatures(painter, features, s);
            }
        }
        painter.restore();
    }
    d.paintBubble(painter, frame, size);
    painter.restore();
}

void GhostRenderer::paintFace(
    QPainter& painter, const GhostFace& face, const ResolvedSkinStyle& skin, QSizeF size, double devicePixelRatio)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    impl_->useSkin(skin);
    impl_->dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    impl_->paintFace(painter, face, size);
    painter.restore();
}

QImage GhostRenderer::renderFrame(
    const CharacterFrame& frame, const ResolvedSkinStyle& skin, QSize size, double devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
    QImage image(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintFrame(painter, frame, skin, QSizeF(size), ratio);
    return image;
}

std::size_t GhostRenderer::cachedLayerCount() const
{
    return impl_->layers.size();
}

void GhostRenderer::clearCaches()
{
    impl_->layers.clear();
    impl_->poses.clear();
    impl_->scratch.clear();
}

std::size_t GhostRenderer::cachedPoseCount() const
{
    return impl_->poses.size();
}

} // namespace CharacterUI
