#include "CharacterUI/PaintSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace CharacterUI {

namespace {

// Device pixel rows drawn at once by CachedLayer::draw under a scale or rotation: few enough that
// Qt blends their spans on the calling thread.
constexpr int bandRows = 12;

// Qt's raster engine blends every fill on the painting thread itself when that is a thread of its
// global pool (see paintOnOnePoolThread).
bool onAPoolThread()
{
    const QThreadPool* pool = QThreadPool::globalInstance();
    return pool != nullptr && pool->contains(QThread::currentThread());
}

double unitOpacity(double opacity)
{
    return opacity > 0 ? std::min(opacity, 1.0) : 0.0;
}

double unitComponent(double c)
{
    return c > 0 ? std::min(c, 1.0) : 0.0;
}

// The widths of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round(
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4));
    std::array<int, 3> widths {};
    for (int i = 0; i < passes; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One box pass of radius `r` over `count` pixels of four bytes, `stride` bytes apart, from `in`
// to `out`; the pixels beyond the ends count as transparent.
void boxPass(const std::uint8_t* in, std::uint8_t* out, int count, int stride, int r)
{
    const int width = 2 * r + 1;
    std::array<int, 4> sum {};
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += in[i * stride + c];
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c)
            out[i * stride + c] = static_cast<std::uint8_t>((sum[c] + width / 2) / width);
        const int enter = i + r + 1;
        const int leave = i - r;
        for (int c = 0; c < 4; ++c) {
            if (enter < count)
                sum[c] += in[enter * stride + c];
            if (leave >= 0)
                sum[c] -= in[leave * stride + c];
        }
    }
}

} // namespace

QColor toQColor(const CharacterKit::SkinColor& color, double opacity)
{
    return srgb(color.rgb.r, color.rgb.g, color.rgb.b, unitOpacity(color.opacity) * unitOpacity(opacity));
}

QColor srgb(double r, double g, double b, double opacity)
{
    return QColor::fromRgbF(static_cast<float>(unitComponent(r)), static_cast<float>(unitComponent(g)),
        static_cast<float>(unitComponent(b)), static_cast<float>(unitOpacity(opacity)));
}

QBrush boxGradient(const std::vector<CharacterKit::GradientStop>& stops, const QRectF& box, bool diagonal)
{
    if (stops.empty())
        return Qt::NoBrush;
    // In unit coordinates, then mapped onto the box: the box's own coordinate system, in which
    // the corner-to-corner axis of a wide box still meets its corners.
    QLinearGradient gradient(QPointF(0, 0), diagonal ? QPointF(1, 1) : QPointF(0, 1));
    for (const auto& stop : stops) {
        const double location = std::isfinite(stop.location) ? std::clamp(stop.location, 0.0, 1.0) : 0.0;
        gradient.setColorAt(location, toQColor(stop.color));
    }
    QBrush brush(gradient);
    brush.setTransform(QTransform(box.width(), 0, 0, box.height(), box.x(), box.y()));
    return brush;
}

QImage textureImage(const AppCore::DecodedImage& texture)
{
    if (texture.width <= 0 || texture.height <= 0)
        return {};
    const auto rowBytes = static_cast<std::size_t>(texture.width) * 4;
    if (texture.pixels.size() != rowBytes * static_cast<std::size_t>(texture.height))
        return {};
    QImage wrapped(texture.pixels.data(), texture.width, texture.height, static_cast<qsizetype>(rowBytes),
        QImage::Format_RGBA8888);
    return wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void fillWithTexture(QPainter& painter, const QImage& texture, const QRectF& box, const QPainterPath& clip)
{
    if (texture.isNull() || box.isEmpty())
        return;
    const double scale = std::max(box.width() / texture.width(), box.height() / texture.height());
    const QSizeF drawn(texture.width() * scale, texture.height() * scale);
    const QRectF target(
        box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, texture);
    painter.restore();
}

void gaussianBlur(QImage& image, double sigma)
{
    if (!(sigma > 0.2) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine());
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    std::uint8_t* pixels = image.bits();
    for (int width : boxWidths(sigma)) {
        const int r = (width - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxPass(pixels + y * stride, scratch.data() + y * stride, w, 4, r);
        for (int x = 0; x < w; ++x)
            boxPass(scratch.data() + x * 4, pixels + x * 4, h, stride, r);
    }
}

void CachedLayer::draw(QPainter& painter) const
{
    draw(painter, QPointF());
}

void CachedLayer::draw(QPainter& painter, QPointF at) const
{
    if (image.isNull())
        return;
    const QRectF target(at + origin, image.deviceIndependentSize());
    const QTransform world = painter.worldTransform();
    const QPaintDevice* device = painter.device();
    const double ratio = device != nullptr ? device->devicePixelRatio() : 1;
    const int rowsPerBand = static_cast<int>(ratio) > 0 ? bandRows / static_cast<int>(ratio) : 0;
    // Qt's raster engine hands the spans of an image drawn scaled, rotated or at a fraction of a
    // pixel to its thread pool once they are more than about 96, and waits for them: for an
    // image this size the waking and waiting cost far more than the blending. Drawn in bands of
    // whole device rows, most bands' spans are blended here, and the pixels come out the same.
    // (Rows along a nearly level edge can still make a band of many spans.) Whole-pixel moves (a
    // plain copy), fractional device pixel ratios, whose bands would not fall on whole rows, a
    // painter with a clip of its own (whose edges Qt rounds differently once intersected) and a
    // painter on a thread of the pool, where Qt blends every span itself, are drawn in one go.
    const QPointF shift = QPointF(world.dx(), world.dy()) * ratio + target.topLeft() * ratio;
    const bool wholePixels = world.type() <= QTransform::TxTranslate && shift.x() == std::round(shift.x())
        && shift.y() == std::round(shift.y());
    if (wholePixels || painter.viewTransformEnabled() || painter.hasClipping() || rowsPerBand <= 0
        || rowsPerBand * static_cast<int>(ratio) != bandRows || ratio != std::floor(ratio) || onAPoolThread()) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    // Logical coordinates of the device: a band of `rowsPerBand` starts and ends on whole device rows.
    const QRectF area = world.mapRect(target);
    // A transform that is not finite (a scale of a scene's first frame) or throws the image far
    // off any device has no whole rows to band: drawn in one go, as Qt draws it.
    constexpr double farthest = 1 << 24;
    if (!(std::abs(area.left()) < farthest && std::abs(area.right()) < farthest && std::abs(area.top()) < farthest
            && std::abs(area.bottom()) < farthest)) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    const int top = static_cast<int>(std::floor(area.top()));
    const int bottom = static_cast<int>(std::ceil(area.bottom()));
    const int left = static_cast<int>(std::floor(area.left()));
    const int width = static_cast<int>(std::ceil(area.right())) - left;
    for (int y = top; y < bottom; y += rowsPerBand) {
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.setClipRect(QRect(left, y, width, rowsPerBand), Qt::IntersectClip);
        painter.setWorldTransform(world);
        painter.drawImage(target.topLeft(), image);
        painter.restore();
    }
}

void paintOnOnePoolThread(QPaintDevice& device, const std::function<void(QPainter&)>& draw)
{
    const auto paint = [&] {
        QPainter painter(&device);
        draw(painter);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    // Only a thread free now: waiting for one that is busy with other work could stall the
    // calling thread for as long as that work takes.
    if (!pool->tryStart([&] {
            paint();
            done.release();
        })) {
        paint();
        return;
    }
    done.acquire();
}

CachedLayer renderLayer(const QRectF& bounds, double devicePixelRatio, const std::optional<DropShadow>& shadow,
    const std::function<void(QPainter&)>& draw)
{
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const double sigma = shadow ? std::max(shadow->radius, 0.0) / 2 : 0;
    double pad = 2;
    if (shadow)
        pad += std::ceil(3 * sigma + std::max(std::abs(shadow->offset.x()), std::abs(shadow->offset.y())));
    const QRectF area = bounds.adjusted(-pad, -pad, pad, pad);
    const QSize pixels(
        static_cast<int>(std::ceil(area.width() * dpr)), static_cast<int>(std::ceil(area.height() * dpr)));
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return {};

    QImage content(pixels, QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(dpr);
    content.fill(Qt::transparent);
    {
        QPainter p(&content);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        draw(p);
    }
    CachedLayer layer;
    layer.origin = area.topLeft();
    if (!shadow || shadow->color.alpha() == 0) {
        layer.image = std::move(content);
        return layer;
    }

    QImage shade = content.copy();
    shade.setDevicePixelRatio(dpr);
    {
        QPainter p(&shade);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(), area.size()), shadow->color);
    }
    gaussianBlur(shade, sigma * dpr);
    QImage combined(pixels, QImage::Format_ARGB32_Premultiplied);
    combined.setDevicePixelRatio(dpr);
    combined.fill(Qt::transparent);
    {
        QPainter p(&combined);
        p.drawImage(shadow->offset, shade);
        p.drawImage(QPointF(), content);
    }
    layer.image = std::move(combined);
    return layer;
}

namespace {

// Whether any of a row's `width` pixels has alpha, read in one pass without branches.
bool rowDrawn(const QRgb* line, int width)
{
    QRgb alpha = 0;
    for (int x = 0; x < width; ++x)
        alpha |= line[x];
    return (alpha & 0xff000000u) != 0;
}

} // namespace

CachedLayer cropToDrawn(CachedLayer layer)
{
    if (layer.image.isNull())
        return layer;
    const QImage& image = layer.image;
    const int width = image.width();
    const int height = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    int top = 0;
    while (top < height && !rowDrawn(row(top), width))
        ++top;
    int bottom = height - 1;
    while (bottom > top && !rowDrawn(row(bottom), width))
        --bottom;
    if (top == height)
        bottom = -1;
    // Between the first and the last drawn rows only the pixels that could widen the bounds
    // found so far are read: those left of `left` and right of `right`.
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* line = row(y);
        int first = 0;
        while (first < left && qAlpha(line[first]) == 0)
            ++first;
        left = first;
        int last = width - 1;
        while (last > right && qAlpha(line[last]) == 0)
            --last;
        right = last;
    }
    if (bottom < 0)
        return {};
    const double ratio = image.devicePixelRatio();
    CachedLayer cropped;
    cropped.image = image.copy(QRect(left, top, right - left + 1, bottom - top + 1));
    cropped.image.setDevicePixelRatio(ratio);
    cropped.origin = layer.origin + QPointF(left, top) / ratio;
    return cropped;
}

} // namespace CharacterUI
