#include "CharacterKit/PoseTarget.h"

#include "CharacterKit/EngineInputs.h"

namespace CharacterKit {

using AppCore::Activity;
using AppCore::DailyMood;
using AppCore::Mood;

std::string_view toString(EdgeSide side)
{
    switch (side) {
    case EdgeSide::left:
        return "left";
    case EdgeSide::right:
        return "right";
    case EdgeSide::none:
        return "none";
    }
    return "none";
}

std::string_view toString(ArmPose pose)
{
    switch (pose) {
    case ArmPose::tucked:
        return "tucked";
    case ArmPose::gesture:
        return "gesture";
    case ArmPose::coverEars:
        return "coverEars";
    }
    return "tucked";
}

std::optional<EdgeSide> edgeSideFromString(std::string_view text)
{
    for (auto side : { EdgeSide::left, EdgeSide::right, EdgeSide::none }) {
        if (toString(side) == text)
            return side;
    }
    return std::nullopt;
}

std::optional<ArmPose> armPoseFromString(std::string_view text)
{
    for (auto pose : { ArmPose::tucked, ArmPose::gesture, ArmPose::coverEars }) {
        if (toString(pose) == text)
            return pose;
    }
    return std::nullopt;
}

PoseTarget PoseTarget::forActivity(Activity activity, const EngineInputs& inputs)
{
    PoseTarget pose;
    switch (activity) {
    case Activity::peeking:
        pose.peek = 0.28 + 0.5 * inputs.proximity;
        pose.mouthCurve = 0.35;
        pose.gazeConverge = 0.5;
        break;
    case Activity::listening:
        pose.peek = 1;
        pose.leanZ = 1;
        pose.eyeWiden = 0.2;
        pose.mouthOpen = 0.05 + 0.25 * inputs.state.audioLevel;
        pose.mouthCurve = 0.3;
        pose.waveEnvelope = 1;
        pose.bobPeriod = 2.0;
        break;
    case Activity::processing:
        pose.peek = 1;
        pose.browRaise = -0.6;
        pose.mouthOpen = 0.1;
        pose.bobPeriod = 2.6;
        break;
    case Activity::delivering:
        pose.peek = 1;
        pose.leanZ = 1;
        pose.armPose = ArmPose::gesture;
        pose.mouthCurve = 1.0;
        break;
    case Activity::recording:
        pose.peek = 0.55;
        pose.eyeOpenBase = 0.9;
        pose.recDot = 1;
        break;
    case Activity::muted:
        pose.peek = 1;
        pose.eyeOpenBase = 0.5;
        pose.armL = 1;
        pose.armR = 1;
        pose.armPose = ArmPose::coverEars;
        break;
    case Activity::needsYou:
        pose.peek = 0.7;
        pose.browAsym = 0.8;
        pose.mouthOpen = 0.15;
        pose.confused = 1;
        break;
    case Activity::sleeping:
        pose.peek = 0.24;
        pose.eyeOpenBase = 0;
        pose.mouthCurve = 0.1;
        pose.opacity = 0.97;
        pose.sink = 0.5;
        pose.bobPeriod = 7.0;
        break;
    case Activity::idleSoft:
        pose.peek = 0.24;
        pose.eyeOpenBase = 0.85;
        pose.mouthCurve = 0.25;
        pose.bobPeriod = 4.0;
        pose.gazeConverge = 0.3;
        break;
    case Activity::napping:
        pose.peek = 0.26;
        pose.eyeOpenBase = 0;
        pose.mouthCurve = 0.15;
        pose.sink = 0.25;
        pose.bobPeriod = 6.0;
        break;
    }
    return pose;
}

PoseTarget PoseTarget::applyingDailyMood(DailyMood mood, Activity activity) const
{
    PoseTarget pose = *this;
    switch (mood) {
    case DailyMood::proud:
        pose.scaleBias += 0.02;
        pose.mouthCurve += 0.1;
        break;
    case DailyMood::energetic:
        pose.bobPeriod *= 0.85;
        break;
    case DailyMood::cozy:
        pose.bobPeriod *= 1.15;
        break;
    case DailyMood::sleepy:
        if ((activity == Activity::peeking || activity == Activity::idleSoft) && pose.bobPeriod <= 6.0)
            pose.bobPeriod = 6.0;
        break;
    case DailyMood::calm:
        break;
    }
    return pose;
}

PoseTarget PoseTarget::applyingMood(Mood mood, double intensity) const
{
    if (mood == Mood::neutral || intensity <= 0)
        return *this;
    const double s = mood == Mood::up ? 1.0 : -1.0;
    const double i = intensity;
    PoseTarget pose = *this;
    pose.bobPeriod *= 1 - 0.18 * i * s;
    pose.bobAmp += 0.35 * i * s * 2.5;
    pose.mouthCurve += 0.25 * i * s;
    pose.eyeWiden += 0.1 * i * s;
    pose.browRaise += 0.15 * i * s;
    if (mood == Mood::heavy)
        pose.eyeOpenBase -= 0.12 * i;
    return pose;
}

} // namespace CharacterKit
