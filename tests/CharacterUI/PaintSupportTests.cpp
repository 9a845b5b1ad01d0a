#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include "CharacterUI/PaintSupport.h"

namespace {

using CharacterUI::CachedLayer;

// A layer with soft edges and detail in every row, like the ghost's body: what a band seam or a
// lost row would show.
CachedLayer bodyLikeLayer(double ratio)
{
    return CharacterUI::renderLayer(QRectF(-55, -62, 110, 124), ratio,
        CharacterUI::DropShadow { QColor(0, 0, 0, 60), 6, { 0, 3 } }, [](QPainter& p) {
            QRadialGradient fill(QPointF(-10, -20), 80);
            fill.setColorAt(0, QColor(250, 250, 255));
            fill.setColorAt(1, QColor(120, 140, 220, 200));
            p.setBrush(fill);
            p.setPen(QPen(QColor(20, 20, 40, 160), 1.5));
            p.drawEllipse(QRectF(-50, -58, 100, 116));
            for (int y = -50; y < 50; y += 7) {
                p.drawLine(QPointF(-30, y), QPointF(30, y + 3));
            }
        });
}

struct DrawCase {
    std::string name;
    double ratio;
    QTransform transform;
};

QImage canvas(double ratio)
{
    QImage image(QSize(150, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Under a scale or rotation a layer is drawn in bands of rows; the picture is exactly the one
// a single drawImage makes, at any transform, opacity and whole device pixel ratio, and under a
// clip the painter had before.
TEST(CachedLayerDrawing, BandedDrawingOfATransformedLayerEqualsOneDrawImage)
{
    const auto transform = [](double dx, double dy, double scaleX, double scaleY, double degrees) {
        QTransform t;
        t.translate(dx, dy);
        t.rotate(degrees);
        t.scale(scaleX, scaleY);
        return t;
    };
    const std::vector<DrawCase> cases {
        { "translated by a fraction", 1, transform(75.3, 100.6, 1, 1, 0) },
        { "grown", 1, transform(75, 100, 1.03, 1.03, 0) },
        { "squashed", 1, transform(75.25, 104.5, 1.08, 0.92, 0) },
        { "leaning", 1, transform(74.5, 100, 1, 1, 6.5) },
        { "leaning and squashed", 1, transform(75.4, 99.1, 0.95, 1.06, -9) },
        { "leaning at 2x", 2, transform(75.4, 99.1, 0.95, 1.06, -9) },
        { "grown at 3x", 3, transform(75.2, 100.7, 1.02, 1.02, 2) },
        { "partly off the canvas", 1, transform(20, 190, 1.2, 1.2, 30) },
        { "leaning at 1.5x", 1.5, transform(75.4, 99.1, 0.95, 1.06, -9) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CachedLayer layer = bodyLikeLayer(c.ratio);
        for (const bool clipped : { false, true }) {
            for (const double opacity : { 1.0, 0.55 }) {
                QImage expected = canvas(c.ratio);
                QImage banded = canvas(c.ratio);
                for (QImage* image : { &expected, &banded }) {
                    QPainter painter(image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    if (clipped) {
                        painter.setClipRect(QRectF(30.5, 40, 70, 90));
                    }
                    painter.setOpacity(opacity);
                    painter.setWorldTransform(c.transform);
                    if (image == &expected) {
                        painter.drawImage(layer.origin + QPointF(2, -1), layer.image);
                    } else {
                        layer.draw(painter, QPointF(2, -1));
                    }
                    // The painter is left as it was.
                    EXPECT_EQ(painter.worldTransform(), c.transform);
                    EXPECT_EQ(painter.hasClipping(), clipped);
                    EXPECT_DOUBLE_EQ(painter.opacity(), opacity);
                }
                int differing = 0;
                int drawn = 0;
                for (int y = 0; y < expected.height(); ++y) {
                    for (int x = 0; x < expected.width(); ++x) {
                        differing += expected.pixel(x, y) != banded.pixel(x, y) ? 1 : 0;
                        drawn += qAlpha(expected.pixel(x, y)) > 0 ? 1 : 0;
                    }
                }
                EXPECT_GT(drawn, 200) << "clipped " << clipped << " opacity " << opacity;
                EXPECT_EQ(differing, 0) << "clipped " << clipped << " opacity " << opacity;
            }
        }
    }
}

// A transform that is not finite, or that throws the layer billions of pixels away, has no rows
// to band: the layer is drawn as one drawImage draws it (nothing here), never through a row
// number past what an int holds (which the sanitized build stops at).
TEST(CachedLayerDrawing, ATransformThatIsNotFiniteOrFarOffDrawsAsOneDrawImage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<DrawCase> cases {
        { "scaled by not a number", 1, QTransform(nan, 0, 0, nan, 75, 100) },
        { "moved by not a number", 1, QTransform(1.02, 0, 0, 1.02, nan, 100) },
        { "scaled without end", 1, QTransform(std::numeric_limits<double>::infinity(), 0, 0, 1.5, 75, 100) },
        { "thrown far off", 1, QTransform(1.02, 0, 0, 1.02, 4.0e9, -3.0e9) },
    };
    const CachedLayer layer = bodyLikeLayer(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected = canvas(1);
        QImage drawn = canvas(1);
        for (QImage* image : { &expected, &drawn }) {
            QPainter painter(image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setWorldTransform(c.transform);
            if (image == &expected) {
                painter.drawImage(layer.origin, layer.image);
            } else {
                layer.draw(painter);
            }
        }
        EXPECT_EQ(drawn, expected);
    }
}

// A layer is cut to the rectangle of the pixels it draws, however they lie: a lone pixel in any
// corner, rows drawn only at one end, empty rows between drawn ones, a faint pixel of alpha 1,
// and nothing at all. The cut layer's origin moves with its corner, so that it draws where the
// whole one did, pixel for pixel.
TEST(CachedLayerCropping, CutsToTheDrawnPixelsWhereverTheyLie)
{
    struct Case {
        std::string name;
        std::vector<QPoint> drawn;
        QRect expected; // empty: the layer draws nothing
        int alpha = 255;
    };
    const std::vector<Case> cases {
        { "nothing drawn", {}, QRect() },
        { "top left corner", { { 0, 0 } }, QRect(0, 0, 1, 1) },
        { "bottom right corner", { { 10, 7 } }, QRect(10, 7, 1, 1) },
        { "top right and bottom left", { { 10, 0 }, { 0, 7 } }, QRect(0, 0, 11, 8) },
        { "an empty row between two drawn ones", { { 4, 2 }, { 6, 5 } }, QRect(4, 2, 3, 4) },
        { "a later row reaching further left and right", { { 5, 1 }, { 5, 2 }, { 2, 4 }, { 9, 6 } },
            QRect(2, 1, 8, 6) },
        { "a faint pixel", { { 3, 3 } }, QRect(3, 3, 1, 1), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CachedLayer layer;
        layer.image = QImage(11, 8, QImage::Format_ARGB32_Premultiplied);
        layer.image.fill(Qt::transparent);
        layer.origin = QPointF(-4, 7);
        for (const QPoint& at : c.drawn)
            layer.image.setPixel(at, qRgba(c.alpha, 0, c.alpha, c.alpha));
        const CachedLayer cut = CharacterUI::cropToDrawn(layer);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(cut.isNull());
            continue;
        }
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(cut.image.size(), c.expected.size());
        EXPECT_EQ(cut.origin, layer.origin + QPointF(c.expected.topLeft()));
        EXPECT_TRUE(cut.image == layer.image.copy(c.expected));
        QImage whole(20, 24, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QImage fromCut = whole;
        {
            QPainter p(&whole);
            layer.draw(p, QPointF(6, 3));
        }
        {
            QPainter p(&fromCut);
            cut.draw(p, QPointF(6, 3));
        }
        EXPECT_TRUE(whole == fromCut);
    }
}
