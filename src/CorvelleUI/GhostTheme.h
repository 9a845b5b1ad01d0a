#pragma once

#include <array>

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The fixed look of everything that floats beside the companion: six colours, the surface
// gradient's two stops and four metrics, the same on a light desktop and a dark one, and the
// interface's design tokens: the spacing steps (`spaceN`), the corner radius steps (`radiusN`)
// and the type scale (`typeN`, a `font.pointSize`), N being the step's logical pixels with `_`
// for a decimal point. Views read it as the `GhostTheme` singleton; C++ reads the static members.
// Also the two things Qt Quick needs a function for: fractional font sizes and the symbols of the
// design's names. Main thread.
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
    Q_PROPERTY(qreal space1 READ space1 CONSTANT)
    Q_PROPERTY(qreal space2 READ space2 CONSTANT)
    Q_PROPERTY(qreal space3 READ space3 CONSTANT)
    Q_PROPERTY(qreal space4 READ space4 CONSTANT)
    Q_PROPERTY(qreal space5 READ space5 CONSTANT)
    Q_PROPERTY(qreal space6 READ space6 CONSTANT)
    Q_PROPERTY(qreal space7 READ space7 CONSTANT)
    Q_PROPERTY(qreal space8 READ space8 CONSTANT)
    Q_PROPERTY(qreal space9 READ space9 CONSTANT)
    Q_PROPERTY(qreal space10 READ space10 CONSTANT)
    Q_PROPERTY(qreal space11 READ space11 CONSTANT)
    Q_PROPERTY(qreal space12 READ space12 CONSTANT)
    Q_PROPERTY(qreal space13 READ space13 CONSTANT)
    Q_PROPERTY(qreal space14 READ space14 CONSTANT)
    Q_PROPERTY(qreal space16 READ space16 CONSTANT)
    Q_PROPERTY(qreal space18 READ space18 CONSTANT)
    Q_PROPERTY(qreal space20 READ space20 CONSTANT)
    Q_PROPERTY(qreal space22 READ space22 CONSTANT)
    Q_PROPERTY(qreal space24 READ space24 CONSTANT)
    Q_PROPERTY(qreal space28 READ space28 CONSTANT)
    Q_PROPERTY(qreal radius1_5 READ radius1_5 CONSTANT)
    Q_PROPERTY(qreal radius2 READ radius2 CONSTANT)
    Q_PROPERTY(qreal radius2_5 READ radius2_5 CONSTANT)
    Q_PROPERTY(qreal radius3 READ radius3 CONSTANT)
    Q_PROPERTY(qreal radius3_5 READ radius3_5 CONSTANT)
    Q_PROPERTY(qreal radius4 READ radius4 CONSTANT)
    Q_PROPERTY(qreal radius4_5 READ radius4_5 CONSTANT)
    Q_PROPERTY(qreal radius5 READ radius5 CONSTANT)
    Q_PROPERTY(qreal radius6 READ radius6 CONSTANT)
    Q_PROPERTY(qreal radius7 READ radius7 CONSTANT)
    Q_PROPERTY(qreal radius8 READ radius8 CONSTANT)
    Q_PROPERTY(qreal radius9 READ radius9 CONSTANT)
    Q_PROPERTY(qreal radius10 READ radius10 CONSTANT)
    Q_PROPERTY(qreal radius11 READ radius11 CONSTANT)
    Q_PROPERTY(qreal radius12 READ radius12 CONSTANT)
    Q_PROPERTY(qreal radius13 READ radius13 CONSTANT)
    Q_PROPERTY(qreal radius14 READ radius14 CONSTANT)
    Q_PROPERTY(qreal radius15 READ radius15 CONSTANT)
    Q_PROPERTY(qreal radius16 READ radius16 CONSTANT)
    Q_PROPERTY(qreal radius18 READ radius18 CONSTANT)
    Q_PROPERTY(qreal radius20 READ radius20 CONSTANT)
    Q_PROPERTY(qreal radius22 READ radius22 CONSTANT)
    Q_PROPERTY(qreal radius24 READ radius24 CONSTANT)
    Q_PROPERTY(qreal type6 READ type6 CONSTANT)
    Q_PROPERTY(qreal type7 READ type7 CONSTANT)
    Q_PROPERTY(qreal type8 READ type8 CONSTANT)
    Q_PROPERTY(qreal type8_5 READ type8_5 CONSTANT)
    Q_PROPERTY(qreal type9 READ type9 CONSTANT)
    Q_PROPERTY(qreal type9_5 READ type9_5 CONSTANT)
    Q_PROPERTY(qreal type10 READ type10 CONSTANT)
    Q_PROPERTY(qreal type10_5 READ type10_5 CONSTANT)
    Q_PROPERTY(qreal type11 READ type11 CONSTANT)
    Q_PROPERTY(qreal type11_5 READ type11_5 CONSTANT)
    Q_PROPERTY(qreal type12 READ type12 CONSTANT)
    Q_PROPERTY(qreal type12_5 READ type12_5 CONSTANT)
    Q_PROPERTY(qreal type13 READ type13 CONSTANT)
    Q_PROPERTY(qreal type13_5 READ type13_5 CONSTANT)
    Q_PROPERTY(qreal type14 READ type14 CONSTANT)
    Q_PROPERTY(qreal type15 READ type15 CONSTANT)
    Q_PROPERTY(qreal type16 READ type16 CONSTANT)
    Q_PROPERTY(qreal type17 READ type17 CONSTANT)
    Q_PROPERTY(qreal type18 READ type18 CONSTANT)
    Q_PROPERTY(qreal type20 READ type20 CONSTANT)
    Q_PROPERTY(qreal type21 READ type21 CONSTANT)
    Q_PROPERTY(qreal type22 READ type22 CONSTANT)
    Q_PROPERTY(qreal type26 READ type26 CONSTANT)
    Q_PROPERTY(qreal type30 READ type30 CONSTANT)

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

    // The spacing steps, in logical pixels: `spacing`, margins and paddings take one of these.
    static constexpr qreal space1() { return 1; }
    static constexpr qreal space2() { return 2; }
    static constexpr qreal space3() { return 3; }
    static constexpr qreal space4() { return 4; }
    static constexpr qreal space5() { return 5; }
    static constexpr qreal space6() { return 6; }
    static constexpr qreal space7() { return 7; }
    static constexpr qreal space8() { return 8; }
    static constexpr qreal space9() { return 9; }
    static constexpr qreal space10() { return 10; }
    static constexpr qreal space11() { return 11; }
    static constexpr qreal space12() { return 12; }
    static constexpr qreal space13() { return 13; }
    static constexpr qreal space14() { return 14; }
    static constexpr qreal space16() { return 16; }
    static constexpr qreal space18() { return 18; }
    static constexpr qreal space20() { return 20; }
    static constexpr qreal space22() { return 22; }
    static constexpr qreal space24() { return 24; }
    static constexpr qreal space28() { return 28; }
    // The corner radius steps, in logical pixels.
    static constexpr qreal radius1_5() { return 1.5; }
    static constexpr qreal radius2() { return 2; }
    static constexpr qreal radius2_5() { return 2.5; }
    static constexpr qreal radius3() { return 3; }
    static constexpr qreal radius3_5() { return 3.5; }
    static constexpr qreal radius4() { return 4; }
    static constexpr qreal radius4_5() { return 4.5; }
    static constexpr qreal radius5() { return 5; }
    static constexpr qreal radius6() { return 6; }
    static constexpr qreal radius7() { return 7; }
    static constexpr qreal radius8() { return 8; }
    static constexpr qreal radius9() { return 9; }
    static constexpr qreal radius10() { return 10; }
    static constexpr qreal radius11() { return 11; }
    static constexpr qreal radius12() { return 12; }
    static constexpr qreal radius13() { return 13; }
    static constexpr qreal radius14() { return 14; }
    static constexpr qreal radius15() { return 15; }
    static constexpr qreal radius16() { return 16; }
    static constexpr qreal radius18() { return 18; }
    static constexpr qreal radius20() { return 20; }
    static constexpr qreal radius22() { return 22; }
    static constexpr qreal radius24() { return 24; }
    // The type scale: each step is its size in logical pixels, read as `font.pointSize` (the
    // points of that size on the primary screen, as `points` gives them).
    static qreal type6() { return points(6); }
    static qreal type7() { return points(7); }
    static qreal type8() { return points(8); }
    static qreal type8_5() { return points(8.5); }
    static qreal type9() { return points(9); }
    static qreal type9_5() { return points(9.5); }
    static qreal type10() { return points(10); }
    static qreal type10_5() { return points(10.5); }
    static qreal type11() { return points(11); }
    static qreal type11_5() { return points(11.5); }
    static qreal type12() { return points(12); }
    static qreal type12_5() { return points(12.5); }
    static qreal type13() { return points(13); }
    static qreal type13_5() { return points(13.5); }
    static qreal type14() { return points(14); }
    static qreal type15() { return points(15); }
    static qreal type16() { return points(16); }
    static qreal type17() { return points(17); }
    static qreal type18() { return points(18); }
    static qreal type20() { return points(20); }
    static qreal type21() { return points(21); }
    static qreal type22() { return points(22); }
    static qreal type26() { return points(26); }
    static qreal type30() { return points(30); }
    // The pixel sizes of the type scale, smallest first, and the spacing and radius steps.
    static constexpr std::array typeSteps{6.0, 7.0, 8.0, 8.5, 9.0, 9.5, 10.0, 10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 13.5, 14.0, 15.0, 16.0, 17.0, 18.0, 20.0, 21.0, 22.0, 26.0, 30.0};
    static constexpr std::array spaceSteps{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 16.0, 18.0, 20.0, 22.0, 24.0, 28.0};
    static constexpr std::array radiusSteps{1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 18.0, 20.0, 22.0, 24.0};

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
