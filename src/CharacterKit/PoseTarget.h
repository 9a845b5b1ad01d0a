#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "AppCore/CharacterState.h"
#include "AppCore/DailyMood.h"

namespace CharacterKit {

struct EngineInputs;

// The screen edge the ghost is docked at.
enum class EdgeSide {
    left,
    right,
    none, // not docked
};

// How the arms are drawn.
enum class ArmPose {
    tucked, // at rest against the body
    gesture, // out, gesturing
    coverEars, // hands over the ears
};

// The raw values: the case names ("left", "coverEars", ...).
std::string_view toString(EdgeSide side);
std::string_view toString(ArmPose pose);
// The case whose raw value is `text` exactly (case matters); none for any other text.
std::optional<EdgeSide> edgeSideFromString(std::string_view text);
std::optional<ArmPose> armPoseFromString(std::string_view text);

// The pose the engine's springs move toward. "Offset" channels (postureLean, scaleBias, bobAmp)
// add to a base in the engine; the others are absolute. Nothing here is clamped: the engine
// clamps where the frame needs it.
struct PoseTarget {
    double peek = 0; // how far the ghost comes out of its edge, 0...1
    double postureLean = 0;
    double leanZ = 0;
    double scaleBias = 0;
    double eyeOpenBase = 1;
    double eyeWiden = 0;
    double browRaise = 0; // negative frowns
    double browAsym = 0;
    double armL = 0;
    double armR = 0;
    ArmPose armPose = ArmPose::tucked;
    double mouthOpen = 0;
    double mouthCurve = 0; // positive smiles
    double recDot = 0;
    double waveEnvelope = 0;
    double opacity = 1;
    double sink = 0;
    double confused = 0; // amount of the lean's confused wobble
    double bobPeriod = 3.2; // seconds
    double bobAmp = 0;
    double gazeConverge = 0;

    // The base pose of an activity. Reads only the inputs' proximity and the state's audio level.
    static PoseTarget forActivity(AppCore::Activity activity, const EngineInputs& inputs);
    // The day's mood applied to a base pose of `activity`.
    PoseTarget applyingDailyMood(AppCore::DailyMood mood, AppCore::Activity activity) const;
    // The current mood at `intensity`; no change for neutral or an intensity of 0 or less.
    PoseTarget applyingMood(AppCore::Mood mood, double intensity) const;

    bool operator==(const PoseTarget&) const = default;
};

} // namespace CharacterKit

template <> struct std::hash<CharacterKit::EdgeSide> {
    std::size_t operator()(CharacterKit::EdgeSide side) const noexcept
    {
        return std::hash<std::string_view> {}(CharacterKit::toString(side));
    }
};

template <> struct std::hash<CharacterKit::ArmPose> {
    std::size_t operator()(CharacterKit::ArmPose pose) const noexcept
    {
        return std::hash<std::string_view> {}(CharacterKit::toString(pose));
    }
};
