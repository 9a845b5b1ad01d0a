#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "AppCore/ImageDecoding.h"
#include "CharacterKit/ResolvedSkinStyle.h"

class QPaintDevice;
class QPainter;

namespace CharacterUI {

// The colour with its opacity multiplied by `opacity`; opacities are kept within 0 ... 1 and
// one that is not a number draws nothing.
QColor toQColor(const CharacterKit::SkinColor& color, double opacity = 1);
QColor srgb(double r, double g, double b, double opacity = 1);

// A linear gradient of `stops` laid over `box` in the box's own unit coordinates: from its top
// edge to its bottom edge, or from its top-leading to its bottom-trailing corner when
// `diagonal`. No stops paint nothing.
QBrush boxGradient(const std::vector<CharacterKit::GradientStop>& stops, const QRectF& box, bool diagonal);

// The texture as a drawable image; a null image when the bitmap's size and pixels disagree.
QImage textureImage(const AppCore::DecodedImage& texture);

// `texture` scaled to fill `box` with its aspect kept (centred, the overflow cut), clipped to
// `clip`.
void fillWithTexture(QPainter& painter, const QImage& texture, const QRectF& box, const QPainterPath& clip);

// A Gaussian blur of standard deviation `sigma` device pixels, by three box passes in each
// direction, of every channel of a premultiplied image.
void gaussianBlur(QImage& image, double sigma);

// A drop shadow: the picture's alpha in `color`, blurred with a Gaussian of standard deviation
// radius / 2, moved by `offset` (points), under the picture.
struct DropShadow {
    QColor color;
    double radius = 0;
    QPointF offset;
};

// A picture rendered once into an image at a device pixel ratio and drawn again and again.
struct CachedLayer {
    QImage image; // with its device pixel ratio set, so that it draws at its logical size
    QPointF origin; // where the image's top-left corner goes, in the drawing's coordinates

    bool isNull() const { return image.isNull(); }
    void draw(QPainter& painter) const;
    void draw(QPainter& painter, QPointF at) const;
};

// Runs `draw` with a painter on `device` and returns once it is done. Qt's raster engine hands a
// fill of more than about 96 spans to the threads of its global thread pool and waits for them,
// unless it already runs on one of them: for a picture the size of the ghost's, waking and
// waiting for those threads costs far more than the blending, on nearly every shape of every
// frame. So `draw` runs on one thread of that pool while the calling thread waits, and every fill
// is blended there; or on the calling thread when the pool has no thread free at once. The pixels
// are the same either way. What `draw` touches is used by one thread at a time; it must not touch
// QObjects (windows, timers) nor anything another thread may change meanwhile.
void paintOnOnePoolThread(QPaintDevice& device, const std::function<void(QPainter&)>& draw);

// Renders `draw`, whose picture lies within `bounds` (logical, the drawing's coordinates), with
// its shadow when one is given.
CachedLayer renderLayer(const QRectF& bounds, double devicePixelRatio, const std::optional<DropShadow>& shadow,
    const std::function<void(QPainter&)>& draw);

// `layer` cut to the smallest rectangle of whole device pixels that holds every pixel it draws
// (an empty layer when it draws nothing), its origin moved to match: drawn anywhere, it gives the
// same pixels as before, and costs only what it covers.
CachedLayer cropToDrawn(CachedLayer layer);

} // namespace CharacterUI
