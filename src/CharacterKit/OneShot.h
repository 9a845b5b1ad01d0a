#pragma once

#include <optional>
#include <string_view>

#include "CharacterKit/PoseTarget.h"

namespace CharacterKit {

// The ghost's short gestures. A take named by another part of the program selects one by its
// raw value, the case name.
enum class OneShotKind {
    perkUp,
    deliver,
    land,
    grip,
    shy,
    startle,
    stretch,
    wave,
    happyWake,
    bigHappyWake,
    sigh,
    yawn,
};

std::string_view toString(OneShotKind kind);
// The kind whose raw value is `text` exactly (case matters); none for any other text.
std::optional<OneShotKind> oneShotKindFromString(std::string_view text);
// How long the gesture runs, in seconds.
double duration(OneShotKind kind);

// A running gesture: `t` seconds elapsed of `dur`.
struct OneShot {
    OneShotKind kind = OneShotKind::perkUp;
    double t = 0;
    double dur = 0;

    bool operator==(const OneShot&) const = default;
};

// What a gesture adds at one instant: offsets to the engine's pose targets, an arm pose that
// overrides the pose's, an averted gaze, and two impulses that act on their rising edge.
struct OneShotOffsets {
    double peekOffset = 0;
    double scaleOffset = 0;
    double eyeWidenOffset = 0;
    double browRaiseOffset = 0;
    double armLOffset = 0;
    double armROffset = 0;
    double gestureLean = 0; // added directly to the frame's lean
    double mouthCurveOffset = 0;
    double mouthOpenOffset = 0;
    double kickImpulse = 0; // velocity impulse of the stretch spring
    double squashImpulse = 0; // value impulse of the squash spring
    std::optional<ArmPose> armPoseOverride;
    double eyeOpenOffset = 0;
    double gazeAvertX = 0; // mirrored by the edge side
    double gazeAvertY = 0;

    // The offsets of `kind` at `t` seconds of `dur`; a duration of 0 or less is evaluated at its end.
    static OneShotOffsets at(OneShotKind kind, double t, double dur);
    // The wave shared by `wave`, `happyWake` and `bigHappyWake`, at normalised time `p` with a
    // smile amplitude `amplitude`.
    static OneShotOffsets waveGesture(double p, double amplitude);

    bool operator==(const OneShotOffsets&) const = default;
};

} // namespace CharacterKit
