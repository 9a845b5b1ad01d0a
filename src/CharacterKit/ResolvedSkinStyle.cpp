#include "CharacterKit/ResolvedSkinStyle.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace CharacterKit {

using AppCore::Mood;

namespace {

constexpr SkinRGB white { 1, 1, 1 };

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

SkinRGB towards(SkinRGB c, SkinRGB target, double fraction)
{
    return { c.r + (target.r - c.r) * fraction, c.g + (target.g - c.g) * fraction, c.b + (target.b - c.b) * fraction };
}

SkinColor opaque(SkinRGB rgb)
{
    return { rgb, 1 };
}

} // namespace

std::optional<SkinRGB> SkinRGB::parse(std::string_view hex)
{
    if (hex.empty() || hex.front() != '#')
        return std::nullopt;
    std::string digits;
    for (char c : hex.substr(1))
        digits += upper(c);
    if (digits.size() == 3)
        digits = { digits[0], digits[0], digits[1], digits[1], digits[2], digits[2] };
    if (digits.size() != 6)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return SkinRGB { ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0 };
}

SkinRGB SkinRGB::sample(const std::vector<SkinRGB>& colors, const std::vector<double>& locations, double position)
{
    if (colors.empty())
        return white;
    std::vector<double> spread;
    const std::vector<double>* at = &locations;
    if (locations.empty()) {
        for (std::size_t i = 0; i < colors.size(); ++i)
            spread.push_back(
                colors.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1));
        at = &spread;
    }
    const auto& L = *at;
    if (position <= L.front())
        return colors.front();
    if (position >= L.back())
        return colors.back();
    for (std::size_t i = 1; i < L.size(); ++i) {
        if (i >= colors.size())
            return colors.back();
        if (position <= L[i]) {
            const double span = L[i] - L[i - 1];
            const double u = std::clamp(span > 0 ? (position - L[i - 1]) / span : 1.0, 0.0, 1.0);
            return towards(colors[i - 1], colors[i], u);
        }
    }
    return colors.back();
}

std::optional<SkinColor> ResolvedSkinStyle::color(std::string_view hex, double opacity)
{
    if (auto rgb = SkinRGB::parse(hex))
        return SkinColor { *rgb, opacity };
    return std::nullopt;
}

const ResolvedSkinStyle& ResolvedSkinStyle::classic()
{
    static const ResolvedSkinStyle style = [] {
        ResolvedSkinStyle s;
        s.stops = { { white, 0 }, { { 0.87, 0.91, 0.99 }, 1 } };
        for (const auto& stop : s.stops)
            s.bodyStops.push_back({ opaque(stop.rgb), stop.location });
        s.outline = { { 0.55, 0.55, 0.55 }, 0.16 };
        s.ink = { { 0.16, 0.17, 0.25 }, 1 };
        s.isClassic = true;
        return s;
    }();
    return style;
}

ResolvedSkinStyle::ResolvedSkinStyle(
    const AppCore::SkinMaterial& material, std::shared_ptr<const AppCore::DecodedImage> image)
{
    const auto& fallback = classic();
    for (const auto& stop : material.bodyStops)
        stops.push_back({ SkinRGB::parse(stop.hex).value_or(white), stop.location });
    if (material.bodyStops.empty())
        stops = fallback.stops;
    diagonal = material.bodyAxis == "diagonal";
    for (const auto& stop : stops)
        bodyStops.push_back({ opaque(stop.rgb), stop.location });
    outline = color(material.outlineHex, material.outlineOpacity).value_or(fallback.outline);
    ink = color(material.inkHex, 1).value_or(fallback.ink);
    if (material.glowHex)
        glow = color(*material.glowHex, material.glowOpacity.value_or(1));
    glowRadius = material.glowRadius.value_or(0);
    texture = std::move(image);
    shimmer = material.shimmer;
    if (material.inkEdgeHex)
        inkEdge = color(*material.inkEdgeHex, material.inkEdgeOpacity.value_or(0.9));
    isClassic = false;
}

std::vector<SkinRGB> ResolvedSkinStyle::tonedColors(Mood mood) const
{
    if (isClassic) {
        switch (mood) {
        case Mood::neutral:
            return { white, { 0.87, 0.91, 0.99 } };
        case Mood::up:
            return { white, { 0.88, 0.93, 1.0 } };
        case Mood::heavy:
            return { { 0.94, 0.95, 0.98 }, { 0.82, 0.85, 0.91 } };
        }
    }
    std::vector<SkinRGB> toned;
    toned.reserve(stops.size());
    for (const auto& stop : stops) {
        switch (mood) {
        case Mood::neutral:
            toned.push_back(stop.rgb);
            break;
        case Mood::up:
            toned.push_back(towards(stop.rgb, white, 0.2));
            break;
        case Mood::heavy:
            toned.push_back(towards(stop.rgb, { 0.82, 0.85, 0.91 }, 0.12));
            break;
        }
    }
    return toned;
}

std::vector<GradientStop> ResolvedSkinStyle::gradientStops(Mood mood) const
{
    const auto toned = tonedColors(mood);
    std::vector<GradientStop> result;
    if (isClassic) {
        result.push_back({ opaque(toned[0]), 0 });
        result.push_back({ opaque(toned[1]), 1 });
        return result;
    }
    for (std::size_t i = 0; i < stops.size(); ++i)
        result.push_back({ opaque(toned[i]), stops[i].location });
    return result;
}

std::vector<GradientStop> ResolvedSkinStyle::shadedStops(Mood mood) const
{
    const auto toned = tonedColors(mood);
    std::vector<double> locations;
    for (const auto& stop : stops)
        locations.push_back(stop.location);
    std::vector<GradientStop> result;
    for (const auto& stop : stops)
        result.push_back({ opaque(SkinRGB::sample(toned, locations, 0.4 + 0.6 * stop.location)), stop.location });
    return result;
}

LinearGradient ResolvedSkinStyle::bodyGradient(Mood mood) const
{
    if (diagonal)
        return { gradientStops(mood), { 0, 0 }, { 1, 1 } };
    return { gradientStops(mood), { 0.5, 0 }, { 0.5, 1 } };
}

} // namespace CharacterKit
