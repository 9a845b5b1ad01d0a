#pragma once

#include <vector>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// One stop of a gradient: a colour at a location from 0 (start) to 1 (end).
struct HubGradientStop {
    Q_GADGET
    QML_VALUE_TYPE(hubGradientStop)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double location MEMBER location CONSTANT)

public:
    QColor color;
    double location = 0;
    bool operator==(const HubGradientStop&) const = default;
};

// One soft light blob of the hub's backdrop: `center` in unit coordinates of the backdrop (0,0
// top left, 1,1 bottom right), `radius` in points.
struct HubBlob {
    Q_GADGET
    QML_VALUE_TYPE(hubBlob)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)
    Q_PROPERTY(QPointF center MEMBER center CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)

public:
    QColor color;
    double opacity = 0;
    QPointF center;
    double radius = 0;
    bool operator==(const HubBlob&) const = default;
};

// The colour, material and flag tokens every page of the hub and several floating panels paint
// with. There are two shared palettes, `day()` and `night()`, built once on first use (from any
// thread) and never rebuilt; callers hold copies. The first seven tokens are fixed when a palette
// is made; the later ones start at the night values and may be reassigned.
//
// QML sees a palette as the value type `hubPalette` (every token a read-only property; the lists
// as lists of `HubGradientStop`, `HubBlob` or colours) and the shared palettes through the
// `HubPalettes` singleton.
class HubPalette {
    Q_GADGET
    QML_VALUE_TYPE(hubPalette)
    Q_PROPERTY(QVariantList skyStops READ skyStopList CONSTANT)
    Q_PROPERTY(QVariantList blobs READ blobList CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentBright READ accentBright CONSTANT)
    Q_PROPERTY(QColor glassPlate READ glassPlate CONSTANT)
    Q_PROPERTY(QColor glassShadow READ glassShadow CONSTANT)
    Q_PROPERTY(QColor zibGlow READ zibGlow CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textHero MEMBER textHero CONSTANT)
    Q_PROPERTY(QColor textBody MEMBER textBody CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary CONSTANT)
    Q_PROPERTY(QColor textTime MEMBER textTime CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(QColor sidebarVeil MEMBER sidebarVeil CONSTANT)
    Q_PROPERTY(QColor navPillFill MEMBER navPillFill CONSTANT)
    Q_PROPERTY(QColor navPillEdge MEMBER navPillEdge CONSTANT)
    Q_PROPERTY(QColor ctaText MEMBER ctaText CONSTANT)
    Q_PROPERTY(QColor ctaTop MEMBER ctaTop CONSTANT)
    Q_PROPERTY(QColor ctaBottom MEMBER ctaBottom CONSTANT)
    Q_PROPERTY(QColor vignette MEMBER vignette CONSTANT)
    Q_PROPERTY(BlendMode blobBlend MEMBER blobBlend CONSTANT)
    // The same choice as a flag the backdrop's blend shader reads.
    Q_PROPERTY(bool screensBlobs READ screensBlobs CONSTANT)
    Q_PROPERTY(double glassPlateOpacity MEMBER glassPlateOpacity CONSTANT)
    Q_PROPERTY(QColor glassHairline MEMBER glassHairline CONSTANT)
    Q_PROPERTY(double glassShadowOpacity MEMBER glassShadowOpacity CONSTANT)
    Q_PROPERTY(QColor glassTightShadow MEMBER glassTightShadow CONSTANT)
    Q_PROPERTY(double zibGlowOpacity MEMBER zibGlowOpacity CONSTANT)
    Q_PROPERTY(QColor zibOutline MEMBER zibOutline CONSTANT)
    Q_PROPERTY(QColor zibShadow MEMBER zibShadow CONSTANT)
    Q_PROPERTY(QColor signature MEMBER signature CONSTANT)
    Q_PROPERTY(QColor shareFill MEMBER shareFill CONSTANT)
    Q_PROPERTY(QColor shareEdgeTop MEMBER shareEdgeTop CONSTANT)
    Q_PROPERTY(QColor shareEdgeBottom MEMBER shareEdgeBottom CONSTANT)
    Q_PROPERTY(QColor barFill MEMBER barFill CONSTANT)
    Q_PROPERTY(QColor barFillBottom MEMBER barFillBottom CONSTANT)
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)
    Q_PROPERTY(QColor pageWash MEMBER pageWash CONSTANT)
    Q_PROPERTY(double auroraWashOpacity MEMBER auroraWashOpacity CONSTANT)
    Q_PROPERTY(QColor cardFill MEMBER cardFill CONSTANT)
    Q_PROPERTY(QColor cardHairline MEMBER cardHairline CONSTANT)
    Q_PROPERTY(QColor cardShadow MEMBER cardShadow CONSTANT)
    Q_PROPERTY(QColor sidebarFill MEMBER sidebarFill CONSTANT)
    Q_PROPERTY(QColor zibCardTop MEMBER zibCardTop CONSTANT)
    Q_PROPERTY(QColor zibCardBottom MEMBER zibCardBottom CONSTANT)
    Q_PROPERTY(QColor royal MEMBER royal CONSTANT)
    Q_PROPERTY(QColor royalSoft MEMBER royalSoft CONSTANT)
    Q_PROPERTY(QVariantList heatRamp READ heatRampList CONSTANT)

public:
    // How the backdrop's blobs are blended over its sky.
    enum class BlendMode { normal, screen };
    Q_ENUM(BlendMode)

    // The appearance a user chose: day, night, or following the system.
    enum class Choice { day, night, automatic };

    // The night palette; QML needs a default value.
    HubPalette();
    // A palette with these seven tokens; the other forty hold their defaults, the night values.
    HubPalette(std::vector<HubGradientStop> skyStops, std::vector<HubBlob> blobs, QColor accent, QColor accentBright,
        QColor glassPlate, QColor glassShadow, QColor zibGlow);

    // The two shared palettes, each built once.
    static const HubPalette& day();
    static const HubPalette& night();
    // Night for a night choice, and for the automatic choice when the system is dark; day
    // otherwise. The caller reads the system's dark setting each time it asks.
    static const HubPalette& selected(Choice choice, bool systemIsDark);
    // The two colours primary buttons are filled with, top to bottom; the same by day and night.
    static const std::vector<QColor>& royalGradient();

    const std::vector<HubGradientStop>& skyStops() const { return skyStops_; }
    const std::vector<HubBlob>& blobs() const { return blobs_; }
    QColor accent() const { return accent_; }
    QColor accentBright() const { return accentBright_; }
    QColor glassPlate() const { return glassPlate_; }
    QColor glassShadow() const { return glassShadow_; }
    QColor zibGlow() const { return zibGlow_; }

    QColor textPrimary;
    QColor textHero;
    QColor textBody;
    QColor textSecondary;
    QColor textTertiary;
    QColor textTime;
    QColor hairline;
    QColor sidebarVeil;
    QColor navPillFill;
    QColor navPillEdge;
    QColor ctaText;
    QColor ctaTop;
    QColor ctaBottom;
    QColor vignette;
    BlendMode blobBlend = BlendMode::screen;
    bool screensBlobs() const { return blobBlend == BlendMode::screen; }
    double glassPlateOpacity = 0.35;
    QColor glassHairline;
    double glassShadowOpacity = 0.5;
    QColor glassTightShadow;
    double zibGlowOpacity = 0.35;
    QColor zibOutline;
    QColor zibShadow;
    QColor signature;
    QColor shareFill;
    QColor shareEdgeTop;
    QColor shareEdgeBottom;
    QColor barFill;
    QColor barFillBottom;
    bool isDark = true;
    QColor pageWash;
    double auroraWashOpacity = 0.3;
    QColor cardFill;
    QColor cardHairline;
    QColor cardShadow;
    QColor sidebarFill;
    QColor zibCardTop;
    QColor zibCardBottom;
    QColor royal;
    QColor royalSoft;
    // Five colours, from an empty day to the fullest.
    std::vector<QColor> heatRamp;

    // All 47 tokens, in order.
    bool operator==(const HubPalette&) const = default;

    // The colour of a meeting type's colour token ("royal", "plum", "gold", "teal", "rose",
    // "sage", matched exactly); every other token, the empty one included, is `royal`.
    Q_INVOKABLE QColor meetingTypeColor(const QString& token) const;

private:
    QVariantList skyStopList() const;
    QVariantList blobList() const;
    QVariantList heatRampList() const;

    std::vector<HubGradientStop> skyStops_;
    std::vector<HubBlob> blobs_;
    QColor accent_;
    QColor accentBright_;
    QColor glassPlate_;
    QColor glassShadow_;
    QColor zibGlow_;
};

// The shared palettes for views: `HubPalettes.day`, `HubPalettes.night`, the primary buttons'
// `HubPalettes.royalGradient` (two colours, top to bottom), the keyboard focus's ring colour
// `HubPalettes.focusRing` (one blue that stands out at least 3:1 from every surface of both
// palettes) and the selection rule.
class HubPalettes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(CorvelleUI::HubPalette day READ day CONSTANT)
    Q_PROPERTY(CorvelleUI::HubPalette night READ night CONSTANT)
    Q_PROPERTY(QVariantList royalGradient READ royalGradient CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)

public:
    explicit HubPalettes(QObject* parent = nullptr);

    static HubPalette day() { return HubPalette::day(); }
    static HubPalette night() { return HubPalette::night(); }
    static QVariantList royalGradient();
    static QColor focusRing();
    // A count with the thousands separators of American English ("12,345"), for the hub's
    // figures; a value that is not a finite whole number within 64 bits is written as it is.
    Q_INVOKABLE static QString groupedNumberString(double value);
};

} // namespace CorvelleUI
