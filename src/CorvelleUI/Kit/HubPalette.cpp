#include "CorvelleUI/Kit/HubPalette.h"

#include <cmath>
#include <utility>

#include "CorvelleUI/GhostTheme.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"

namespace CorvelleUI {

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

// `color` at opacity `opacity` (the tokens' colours are all opaque before it).
QColor at(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor white()
{
    return rgb(1, 1, 1);
}
QColor black()
{
    return rgb(0, 0, 0);
}
QColor clear()
{
    return QColor::fromRgbF(0, 0, 0, 0);
}

// The companion theme's shared colours: its ink, its periwinkle accent and the mist at the
// bottom of its surface.
QColor ink()
{
    return GhostTheme::ink();
}
QColor periwinkle()
{
    return GhostTheme::accent();
}
QColor mist()
{
    return GhostTheme::surfaceBottom();
}

HubPalette makeNight()
{
    return HubPalette(
        { { rgb(0.11, 0.129, 0.188), 0 }, { rgb(0.129, 0.141, 0.212), 0.5 }, { rgb(0.161, 0.161, 0.22), 1 } },
        { { rgb(0.851, 0.62, 0.42), 0.22, { 0.14, 0.9 }, 440 }, { rgb(0.361, 0.439, 0.6), 0.16, { 0.87, 0.06 }, 300 } },
        rgb(0.46, 0.58, 0.74), rgb(0.678, 0.769, 0.902), rgb(0.16, 0.16, 0.21), rgb(0.04, 0.03, 0.06), white());
}

HubPalette makeDay()
{
    HubPalette day({ { white(), 0 }, { rgb(0.949, 0.969, 1.0), 0.36 }, { rgb(0.871, 0.91, 0.992), 0.72 },
                       { rgb(0.78, 0.839, 0.969), 1 } },
        { { rgb(1.0, 0.878, 0.659), 0.42, { 0.85, 0.17 }, 340 } }, periwinkle(), rgb(0.3, 0.42, 0.86), white(), black(),
        periwinkle());
    day.textPrimary = ink();
    day.textHero = ink();
    day.textBody = at(ink(), 0.85);
    day.textSecondary = at(ink(), 0.55);
    day.textTertiary = at(ink(), 0.4);
    day.textTime = at(ink(), 0.45);
    day.hairline = ink();
    day.sidebarVeil = at(white(), 0.45);
    day.navPillFill = at(periwinkle(), 0.18);
    day.navPillEdge = at(white(), 0.9);
    day.ctaText = white();
    day.ctaTop = at(periwinkle(), 0.92);
    day.ctaBottom = rgb(0.47, 0.59, 0.94);
    day.vignette = at(rgb(0.3, 0.38, 0.6), 0.07);
    day.blobBlend = HubPalette::BlendMode::normal;
    day.glassPlateOpacity = 0.52;
    day.glassHairline = at(ink(), 0.1);
    day.glassShadowOpacity = 0.1;
    day.glassTightShadow = at(black(), 0.08);
    day.zibGlowOpacity = 0.22;
    day.zibOutline = at(ink(), 0.16);
    day.zibShadow = at(ink(), 0.16);
    day.signature = at(ink(), 0.7);
    day.shareFill = at(white(), 0.6);
    day.shareEdgeTop = at(white(), 0.95);
    day.shareEdgeBottom = at(ink(), 0.14);
    day.barFill = at(periwinkle(), 0.75);
    day.barFillBottom = at(periwinkle(), 0.38);
    day.isDark = false;
    day.pageWash = rgb(0.965, 0.975, 1.0);
    day.auroraWashOpacity = 0.5;
    day.cardFill = white();
    day.cardHairline = at(ink(), 0.08);
    day.cardShadow = at(rgb(0.3, 0.38, 0.6), 0.1);
    day.sidebarFill = white();
    day.zibCardTop = white();
    day.zibCardBottom = mist();
    day.royal = rgb(0.173, 0.373, 0.816);
    day.royalSoft = rgb(0.231, 0.435, 0.878);
    day.heatRamp = { at(ink(), 0.05), rgb(0.733, 0.816, 1.0), rgb(0.561, 0.69, 0.961), rgb(0.357, 0.553, 0.937),
        rgb(0.173, 0.373, 0.816) };
    return day;
}

} // namespace

HubPalette::HubPalette()
    : HubPalette(night())
{
}

HubPalette::HubPalette(std::vector<HubGradientStop> skyStops, std::vector<HubBlob> blobs, QColor accent,
    QColor accentBright, QColor glassPlate, QColor glassShadow, QColor zibGlow)
    : textPrimary(at(white(), 0.92))
    , textHero(at(white(), 0.98))
    , textBody(at(white(), 0.85))
    , textSecondary(at(white(), 0.6))
    , textTertiary(at(white(), 0.45))
    , textTime(at(white(), 0.5))
    , hairline(white())
    , sidebarVeil(at(white(), 0.1))
    , navPillFill(at(white(), 0.16))
    , navPillEdge(at(white(), 0.35))
    , ctaText(ink())
    , ctaTop(white())
    , ctaBottom(mist())
    , vignette(at(black(), 0.25))
    , glassHairline(clear())
    , glassTightShadow(at(black(), 0.25))
    , zibOutline(clear())
    , zibShadow(clear())
    , signature(at(white(), 0.9))
    , shareFill(at(white(), 0.18))
    , shareEdgeTop(at(white(), 0.55))
    , shareEdgeBottom(at(white(), 0.15))
    , barFill(at(white(), 0.35))
    , barFillBottom(at(white(), 0.35))
    , pageWash(rgb(0.055, 0.06, 0.08))
    , cardFill(rgb(0.1, 0.11, 0.15))
    , cardHairline(at(white(), 0.08))
    , cardShadow(at(black(), 0.35))
    , sidebarFill(rgb(0.045, 0.05, 0.065))
    , zibCardTop(rgb(0.13, 0.14, 0.19))
    , zibCardBottom(rgb(0.09, 0.1, 0.15))
    , royal(rgb(0.357, 0.553, 0.937))
    , royalSoft(rgb(0.498, 0.643, 0.957))
    , heatRamp { at(white(), 0.07), at(rgb(0.173, 0.373, 0.816), 0.38), at(rgb(0.173, 0.373, 0.816), 0.62),
        at(rgb(0.231, 0.435, 0.878), 0.85), rgb(0.357, 0.553, 0.937) }
    , skyStops_(std::move(skyStops))
    , blobs_(std::move(blobs))
    , accent_(accent)
    , accentBright_(accentBright)
    , glassPlate_(glassPlate)
    , glassShadow_(glassShadow)
    , zibGlow_(zibGlow)
{
}

// Function-local statics: built once, also when first asked from several threads at once.
const HubPalette& HubPalette::day()
{
    static const HubPalette palette = makeDay();
    return palette;
}

const HubPalette& HubPalette::night()
{
    static const HubPalette palette = makeNight();
    return palette;
}

const HubPalette& HubPalette::selected(Choice choice, bool systemIsDark)
{
    if (choice == Choice::night || (choice == Choice::automatic && systemIsDark)) {
        return night();
    }
    return day();
}

const std::vector<QColor>& HubPalette::royalGradient()
{
    static const std::vector<QColor> colours { rgb(0.357, 0.553, 0.937), rgb(0.173, 0.373, 0.816) };
    return colours;
}

QVariantList HubPalette::skyStopList() const
{
    QVariantList list;
    for (const auto& stop : skyStops_) {
        list.append(QVariant::fromValue(stop));
    }
    return list;
}

QVariantList HubPalette::blobList() const
{
    QVariantList list;
    for (const auto& blob : blobs_) {
        list.append(QVariant::fromValue(blob));
    }
    return list;
}

QVariantList HubPalette::heatRampList() const
{
    QVariantList list;
    for (const auto& colour : heatRamp) {
        list.append(colour);
    }
    return list;
}

HubPalettes::HubPalettes(QObject* parent)
    : QObject(parent)
{
}

QVariantList HubPalettes::royalGradient()
{
    QVariantList list;
    for (const auto& colour : HubPalette::royalGradient()) {
        list.append(colour);
    }
    return list;
}

QColor HubPalettes::focusRing()
{
    // Between the two royals: dark enough for white cards, light enough for the night's wash.
    return QColor::fromRgbF(0.30F, 0.50F, 0.93F);
}

QColor HubPalette::meetingTypeColor(const QString& token) const
{
    static const std::pair<const char*, QColor> hubPaletteTypeColours[] = {
        { "plum", QColor::fromRgbF(0.56F, 0.36F, 0.72F) },
        { "gold", QColor::fromRgbF(0.85F, 0.62F, 0.22F) },
        { "teal", QColor::fromRgbF(0.2F, 0.62F, 0.6F) },
        { "rose", QColor::fromRgbF(0.85F, 0.38F, 0.5F) },
        { "sage", QColor::fromRgbF(0.45F, 0.62F, 0.45F) },
    };
    for (const auto& [name, colour] : hubPaletteTypeColours) {
        if (token == QLatin1String(name)) {
            return colour;
        }
    }
    return royal;
}

QString HubPalettes::groupedNumberString(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 9.2e18) {
        return QString::number(value);
    }
    return QString::fromStdString(DisplayFormatting::groupedNumberString(static_cast<std::int64_t>(value)));
}

} // namespace CorvelleUI
