#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AppCore/CharacterState.h"
#include "AppCore/ImageDecoding.h"
#include "AppCore/SkinSpec.h"
#include "CharacterKit/Geometry.h"

namespace CharacterKit {

// An sRGB colour without alpha, each component 0...1.
struct SkinRGB {
    double r = 0;
    double g = 0;
    double b = 0;

    // "#RGB" or "#RRGGBB", hexadecimal digits in either case; none for anything else (no alpha).
    static std::optional<SkinRGB> parse(std::string_view hex);
    // The colour at `position` along a gradient of `colors` at `locations`; white for no colours.
    // Without locations the colours are spread evenly over 0...1.
    static SkinRGB sample(const std::vector<SkinRGB>& colors, const std::vector<double>& locations, double position);

    bool operator==(const SkinRGB&) const = default;
};

// An sRGB colour with an opacity, ready to draw.
struct SkinColor {
    SkinRGB rgb;
    double opacity = 1;
    bool operator==(const SkinColor&) const = default;
};

// One stop of a drawable gradient.
struct GradientStop {
    SkinColor color;
    double location = 0;
    bool operator==(const GradientStop&) const = default;
};

// One stop of the body gradient as a plain colour; location 0 at the top (or top-leading
// corner) of the body, 1 at the bottom (or bottom-trailing corner).
struct SkinStop {
    SkinRGB rgb;
    double location = 0;
    bool operator==(const SkinStop&) const = default;
};

// A linear gradient over a unit square in view coordinates (y downwards).
struct LinearGradient {
    std::vector<GradientStop> stops;
    Point startPoint;
    Point endPoint;
    bool operator==(const LinearGradient&) const = default;
};

// A skin resolved once for drawing: plain colours, the body gradient, the glow and the texture.
// Every colour that does not parse falls back (white for a gradient stop, the classic colour
// for outline and ink, none for glow and ink edge); nothing fails.
struct ResolvedSkinStyle {
    std::vector<GradientStop> bodyStops; // the body gradient, neutral mood
    bool diagonal = false; // top-leading to bottom-trailing instead of top to bottom
    SkinColor outline;
    SkinColor ink;
    std::optional<SkinColor> glow;
    double glowRadius = 0; // points
    std::shared_ptr<const AppCore::DecodedImage> texture; // compared by identity
    bool shimmer = false;
    std::optional<SkinColor> inkEdge;
    std::vector<SkinStop> stops; // the body gradient as plain colours, for the mood tints
    bool isClassic = false;

    // Resolves `material`; `texture` is the image its texture asset names, loaded by the caller.
    ResolvedSkinStyle(const AppCore::SkinMaterial& material, std::shared_ptr<const AppCore::DecodedImage> texture);

    // The ghost's default look, built once on first use and shared.
    static const ResolvedSkinStyle& classic();
    // The parsed colour with `opacity`; none when `hex` does not parse.
    static std::optional<SkinColor> color(std::string_view hex, double opacity);

    // The body gradient tinted for `mood`.
    std::vector<GradientStop> gradientStops(AppCore::Mood mood) const;
    // One tinted colour per entry of `stops`.
    std::vector<SkinRGB> tonedColors(AppCore::Mood mood) const;
    // The lower 60 % of the tinted gradient spread over the whole body, for shading.
    std::vector<GradientStop> shadedStops(AppCore::Mood mood) const;
    // `gradientStops` from top to bottom, or corner to corner when `diagonal`.
    LinearGradient bodyGradient(AppCore::Mood mood) const;

    bool operator==(const ResolvedSkinStyle&) const = default;

private:
    ResolvedSkinStyle() = default;
};

} // namespace CharacterKit
