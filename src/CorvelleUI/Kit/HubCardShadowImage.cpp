#include "CorvelleUI/Kit/HubCardShadowImage.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include <QPainter>
#include <QPainterPath>

namespace CorvelleUI {

HubCardShadowPatches HubCardShadowPatches::of(qreal radius, int blur)
{
    // A ring's rounded corner ends `radius` in from the card's side, its smoothed edge a pixel
    // further: two pixels on, every row and column of the shadow is a straight edge's.
    return { std::max(blur, 0) + 1, static_cast<int>(std::ceil(std::max(radius, 0.0))) + 2 };
}

namespace {

// One ring as the renderer draws a Rectangle with a border and a transparent fill: the
// border lies inside the outline, its inner corners rounded by what is left of the radius,
// and the radius never more than half the shorter side.
QPainterPath ringPath(QRectF outer, qreal radius, qreal borderWidth)
{
    const qreal outerRadius = std::min(radius, std::min(outer.width(), outer.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(outer, outerRadius, outerRadius);
    const QRectF inner = outer.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    if (inner.width() > 0 && inner.height() > 0) {
        const qreal innerRadius = std::max(outerRadius - borderWidth, 0.0);
        QPainterPath hole;
        hole.addRoundedRect(inner, innerRadius, innerRadius);
        path = path.subtracted(hole);
    }
    return path;
}

} // namespace

QImage makeHubCardShadowImage(const HubCardShadowLook& look)
{
    const auto patches = HubCardShadowPatches::of(look.radius, look.blur);
    const int cardWidth = look.width > 0 ? look.width : patches.stretchedExtent();
    const int cardHeight = look.height > 0 ? look.height : patches.stretchedExtent();
    const int imageWidth = cardWidth + 2 * patches.margin;
    const int imageHeight = cardHeight + 2 * patches.margin;

    // What each pixel keeps of what lies under it after every ring has been blended over it.
    std::vector<float> kept(static_cast<std::size_t>(imageWidth) * imageHeight, 1.0F);
    const float ringOpacity = static_cast<float>(look.color.alphaF() / std::max(look.blur, 1) * 1.1);
    QImage coverage(imageWidth, imageHeight, QImage::Format_Alpha8);
    for (int spread = 1; spread <= look.blur; ++spread) {
        coverage.fill(0);
        {
            QPainter painter(&coverage);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(patches.margin, patches.margin - look.offsetY);
            const QRectF outer(-spread, look.offsetY - spread, cardWidth + 2 * spread, cardHeight + 2 * spread);
            painter.fillPath(ringPath(outer, look.radius + spread, spread + look.offsetY + 1), Qt::black);
        }
        for (int y = 0; y < imageHeight; ++y) {
            const uchar* row = coverage.constScanLine(y);
            float* keptRow = kept.data() + static_cast<std::size_t>(y) * imageWidth;
            for (int x = 0; x < imageWidth; ++x) {
                keptRow[x] *= 1.0F - ringOpacity * (static_cast<float>(row[x]) / 255.0F);
            }
        }
    }

    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    const float red = static_cast<float>(look.color.redF());
    const float green = static_cast<float>(look.color.greenF());
    const float blue = static_cast<float>(look.color.blueF());
    for (int y = 0; y < imageHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* keptRow = kept.data() + static_cast<std::size_t>(y) * imageWidth;
        for (int x = 0; x < imageWidth; ++x) {
            const float alpha = 1.0F - keptRow[x];
            row[x] = qRgba(qRound(red * alpha * 255), qRound(green * alpha * 255), qRound(blue * alpha * 255),
                qRound(alpha * 255));
        }
    }
    return image;
}

QImage sharedHubCardShadowImage(const HubCardShadowLook& look)
{
    static std::mutex mutex;
    static std::vector<std::pair<HubCardShadowLook, QImage>> made;
    {
        const std::lock_guard lock(mutex);
        const auto found
            = std::find_if(made.begin(), made.end(), [&](const auto& entry) { return entry.first == look; });
        if (found != made.end()) {
            return found->second;
        }
    }
    // Made outside the lock; when two threads make the same look at once, the first one kept wins.
    QImage image = makeHubCardShadowImage(look);
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(made.begin(), made.end(), [&](const auto& entry) { return entry.first == look; });
    if (found != made.end()) {
        return found->second;
    }
    // A card too short to stretch has an image of its own size, and one whose size animates
    // would make one a frame: of those, only the newest few are kept. The looks of stretched
    // cards are a handful and stay.
    constexpr std::ptrdiff_t keptSizedLooks = 32;
    const auto sized = [](const auto& entry) { return entry.first.width != 0 || entry.first.height != 0; };
    if ((look.width != 0 || look.height != 0) && std::count_if(made.begin(), made.end(), sized) >= keptSizedLooks) {
        made.erase(std::find_if(made.begin(), made.end(), sized));
    }
    made.emplace_back(look, image);
    return image;
}

} // namespace CorvelleUI
