#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace CorvelleUI {

// The companion's mark: a ghost with a rounded head, straight sides and a hem of four scallops,
// capsule eyes with glints and a capsule mouth, made of shapes only so that it scales to any
// frame. Plain: a white-to-pale body with a grey-blue outline. Marble: the same body under the
// marble texture, a blue outline and pale halos around the eyes. Pure drawing; any thread that
// owns the painter.
namespace ZibGlyphBody {

// The silhouette for a rectangle: one closed figure in the rectangle's unit coordinates, so a
// non-square rectangle gives a wider or taller ghost.
QPainterPath path(const QRectF& rect);

} // namespace ZibGlyphBody

// Where the glyph's parts go in a frame of `size`, each rule as the drawing has it: the eyes'
// height follows the frame's height, the glints, the mouth's height and the halos' growth its
// width only.
struct ZibGlyphLayout {
    double outlineWidth = 0;
    QRectF leftEye;
    QRectF rightEye;
    QRectF leftHalo; // marble only
    QRectF rightHalo;
    QRectF leftGlint;
    QRectF rightGlint;
    QRectF mouth;

    static ZibGlyphLayout of(QSizeF size);
};

struct ZibGlyphColors {
    static QColor plainOutline() { return QColor::fromRgbF(0.494F, 0.518F, 0.62F); }
    static QColor marbleOutline() { return QColor::fromRgbF(0.173F, 0.373F, 0.816F); }
    static QColor eyeHalo() { return QColor::fromRgbF(0.957F, 0.969F, 1.0F, 0.9F); }
    static constexpr double plainOutlineOpacity = 0.35;
    static constexpr double marbleOutlineOpacity = 0.55;
};

// The whole glyph filling `size`, layers from the bottom: the body's gradient, the texture
// clipped to the silhouette (marble, when `texture` is not null), the outline, the eyes (with
// halos when marble), the glints and the mouth.
void paintZibGlyph(QPainter& painter, QSizeF size, bool marble, const QImage& texture);

} // namespace CorvelleUI
