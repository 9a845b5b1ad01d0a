#include "CharacterKit/OneShot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CharacterKit {

namespace {

struct KindInfo {
    OneShotKind kind;
    std::string_view name;
    double duration;
};

constexpr KindInfo kinds[] = {
    { OneShotKind::perkUp, "perkUp", 0.26 },
    { OneShotKind::deliver, "deliver", 0.9 },
    { OneShotKind::land, "land", 0.5 },
    { OneShotKind::grip, "grip", 0.2 },
    { OneShotKind::shy, "shy", 1.4 },
    { OneShotKind::startle, "startle", 0.25 },
    { OneShotKind::stretch, "stretch", 2.0 },
    { OneShotKind::wave, "wave", 2.5 },
    { OneShotKind::happyWake, "happyWake", 3.0 },
    { OneShotKind::bigHappyWake, "bigHappyWake", 3.0 },
    { OneShotKind::sigh, "sigh", 2.5 },
    { OneShotKind::yawn, "yawn", 1.6 },
};

const KindInfo& info(OneShotKind kind)
{
    return kinds[static_cast<int>(kind)];
}

} // namespace

std::string_view toString(OneShotKind kind)
{
    return info(kind).name;
}

std::optional<OneShotKind> oneShotKindFromString(std::string_view text)
{
    for (const auto& entry : kinds) {
        if (entry.name == text)
            return entry.kind;
    }
    return std::nullopt;
}

double duration(OneShotKind kind)
{
    return info(kind).duration;
}

OneShotOffsets OneShotOffsets::waveGesture(double p, double amplitude)
{
    OneShotOffsets o;
    if (p < 0.2) {
        o.eyeWidenOffset = 0.4;
        o.kickImpulse = 10;
    } else if (p < 0.8) {
        o.armROffset = 0.9 * std::abs(std::sin(4 * std::numbers::pi * p));
        o.mouthCurveOffset = amplitude;
        o.armPoseOverride = ArmPose::gesture;
    } else {
        const double e = 1 - (p - 0.8) / 0.2;
        // The waving term's value at p = 0.8, so the arm does not jump when the tail begins.
        o.armROffset = 0.5290067270632255 * std::max(e, 0.0);
        o.mouthCurveOffset = amplitude * std::max(e, 0.0);
        if (e > 0.3)
            o.armPoseOverride = ArmPose::gesture;
    }
    return o;
}

OneShotOffsets OneShotOffsets::at(OneShotKind kind, double t, double dur)
{
    const double p = dur > 0 ? t / dur : 1;
    OneShotOffsets o;
    switch (kind) {
    case OneShotKind::perkUp:
        if (p < 0.23) {
            o.peekOffset = -0.12;
            o.squashImpulse = 0.6;
        } else {
            o.kickImpulse = 14;
            o.eyeWidenOffset = 0.3;
            o.browRaiseOffset = 0.4;
        }
        break;
    case OneShotKind::deliver:
        if (p < 0.15) {
            o.armLOffset = -0.1;
            o.armROffset = -0.1;
            o.gestureLean = -2;
        } else if (p < 0.55) {
            o.armLOffset = 0.8;
            o.armROffset = 0.8;
            o.gestureLean = 8;
            o.mouthCurveOffset = 1.0;
            o.armPoseOverride = ArmPose::gesture;
            if (p < 0.22) {
                o.kickImpulse = 14;
                o.squashImpulse = 0.5;
            }
        } else {
            // Not clamped: on the frame that ends the gesture p may pass 1 a little.
            const double e = 1 - (p - 0.55) / 0.45;
            o.armLOffset = 0.8 * e;
            o.armROffset = 0.8 * e;
            o.gestureLean = 8 * e;
            o.mouthCurveOffset = e;
            if (e > 0.3)
                o.armPoseOverride = ArmPose::gesture;
        }
        break;
    case OneShotKind::land:
        o.squashImpulse = 1.2;
        break;
    case OneShotKind::grip:
        o.scaleOffset = -0.04;
        break;
    case OneShotKind::shy: {
        const double e = p < 0.65 ? 1.0 : std::max(0.0, 1 - (p - 0.65) / 0.35);
        o.scaleOffset = -0.1 * e;
        o.eyeOpenOffset = -0.28 * e;
        o.gazeAvertX = 0.9 * e;
        o.gazeAvertY = -0.55 * e;
        o.mouthCurveOffset = 0.15 * e;
        if (p < 0.1)
            o.squashImpulse = 0.8;
        break;
    }
    case OneShotKind::startle:
        if (p < 0.28) {
            o.squashImpulse = 0.85;
        } else {
            o.kickImpulse = 16;
            o.eyeWidenOffset = 0.6;
            o.browRaiseOffset = 0.35;
        }
        break;
    case OneShotKind::stretch:
        if (p < 0.3) {
            o.squashImpulse = 0.7;
        } else {
            double e = 1;
            if (p < 0.7)
                o.kickImpulse = 12;
            else
                e = std::max(0.0, 1 - (p - 0.7) / 0.3);
            o.armLOffset = 0.6 * e;
            o.armROffset = 0.6 * e;
            o.browRaiseOffset = 0.3 * e;
            o.mouthOpenOffset = 0.3 * e;
            o.eyeOpenOffset = -0.4 * e;
            if (e > 0.3)
                o.armPoseOverride = ArmPose::gesture;
        }
        break;
    case OneShotKind::wave:
        o = waveGesture(p, 0.6);
        break;
    case OneShotKind::happyWake:
        o = waveGesture(p, 0.6);
        if (p < 0.2)
            o.squashImpulse = 0.5;
        break;
    case OneShotKind::bigHappyWake:
        o = waveGesture(p, 1.0);
        if (p < 0.2)
            o.squashImpulse = 0.5;
        if (p >= 0.5 && p < 0.6)
            o.kickImpulse = 10;
        break;
    case OneShotKind::sigh:
        if (p < 0.4) {
            o.squashImpulse = 0.4;
            o.eyeOpenOffset = -0.3;
        } else {
            const double e = p < 0.8 ? 1.0 : std::max(0.0, 1 - (p - 0.8) / 0.2);
            o.browRaiseOffset = 0.2 * e;
            o.mouthCurveOffset = 0.5 * e;
            o.gestureLean = p < 0.65 ? 3 * e : -1 * e;
        }
        break;
    case OneShotKind::yawn: {
        const double s = p < 0 ? 0.0 : std::sin(std::numbers::pi * std::min(p, 1.0));
        o.mouthOpenOffset = 0.8 * s;
        o.eyeOpenOffset = -0.5 * s;
        break;
    }
    }
    return o;
}

} // namespace CharacterKit
