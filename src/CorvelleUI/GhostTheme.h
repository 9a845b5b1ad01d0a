#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The fixed look of everything that floats beside the companion: six colours, the surface
// gradient's two stops and four metrics, the same on a light desktop and a dark one. Views read
// it as the `GhostTheme` singleton; C++ reads the static members. Also the two things Qt Quick
// needs a function for: fractional font sizes and the symbols of the design's names. Main thread.
class GhostTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor surfaceTop READ surfaceTop CONSTANT)
    Q_PROPERTY(QColor surfaceBottom READ surfaceBottom CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius CONSTANT)
    Q_PROPERTY(qreal shadowY READ shadowY CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal bodyInk READ bodyInk CONSTANT)
    Q_PROPERTY(qreal softInk READ softInk CONSTANT)
    Q_PROPERTY(qreal disabledInk READ disabledInk CONSTANT)
    Q_PROPERTY(qreal closeInk READ closeInk CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString symbolFontFamily READ symbolFontFamily CONSTANT)

public:
    explicit GhostTheme(QObject* parent = nullptr);

    static QColor surfaceTop() { return QColor::fromRgbF(1, 1, 1); }
    static QColor surfaceBottom() { return QColor::fromRgbF(0.87F, 0.91F, 0.99F); }
    static QColor ink() { return QColor::fromRgbF(0.16F, 0.17F, 0.25F); }
    static QColor hairline() { return QColor::fromRgbF(0.55F, 0.55F, 0.55F, 0.16F); }
    static QColor accent() { return QColor::fromRgbF(0.55F, 0.67F, 0.98F); }
    static QColor shadow() { return QColor::fromRgbF(0, 0, 0, 0.12F); }
    static constexpr qreal shadowRadius() { return 9; }
    static constexpr qreal shadowY() { return 3; }
    static constexpr qreal cornerRadius() { return 22; }
    static constexpr qreal spacing() { return 12; }
    // The shades of ink, as opacities.
    static constexpr qreal bodyInk() { return 0.85; }
    static constexpr qreal softInk() { return 0.6; }
    static constexpr qreal disabledInk() { return 0.5; }
    static constexpr qreal closeInk() { return 0.4; }
    // How far the surface's shadow reaches past the plate, on every side (its blur, plus its
    // offset below): a window that draws the shadow is larger than the plate by this much.
    static constexpr int shadowMargin = 12;

    // The desktop's interface font; the design's rounded face is the plain one here.
    static QString fontFamily();
    static QString symbolFontFamily();

    // `font.pointSize` for a size in logical pixels (Qt Quick's pixelSize takes only integers):
    // the primary screen's logical DPI turns pixels into points.
    Q_INVOKABLE static qreal points(qreal pixels);
    // The glyph of a symbol of the design's names in `symbolFontFamily`; an unknown name is
    // logged once and draws nothing (an empty text).
    Q_INVOKABLE static QString glyph(const QString& symbol);
    // `color` at `opacity` times its own alpha: the theme's lighter shades.
    Q_INVOKABLE static QColor shade(const QColor& color, qreal opacity);
};

} // namespace CorvelleUI
