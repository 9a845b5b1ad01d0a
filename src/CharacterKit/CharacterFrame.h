#pragma once

#include <cstdint>

#include "AppCore/CharacterState.h"
#include "CharacterKit/Geometry.h"
#include "CharacterKit/PoseTarget.h"
#include "CharacterKit/SharedText.h"

namespace CharacterKit {

// The ghost's whole pose for one frame: everything a view needs to draw it. Produced by
// `CharacterEngine::step`, read by the views, never written by them. Built without arguments it
// is the ghost at rest; built as an aggregate with all 38 fields in order it is any other frame.
//
// Fields marked raw are spring values passed on unclamped; the others lie in their range.
struct CharacterFrame {
    AppCore::Activity activity = AppCore::Activity::peeking; // recording while the bar scene shows
    AppCore::Mood mood = AppCore::Mood::neutral;
    double moodIntensity = 0; // 0...1, eased by the engine
    double audioLevel = 0; // 0...1
    double bobY = 0; // points; positive lifts the ghost
    double sink = 0; // raw
    double scale = 0.78; // factor
    double stretch = 0; // -0.06...0.06; positive makes the body taller and thinner
    double squash = 0; // -0.3...0.3
    double lean = 0; // degrees, positive turns clockwise on screen
    double leanZ = 0; // raw
    double peek = 0; // 0...1; 1 when not docked
    EdgeSide edgeSide = EdgeSide::none;
    Size gaze; // each -1...1; width to the right, height downwards (view coordinates)
    double gazeConverge = 0; // 0...1
    double eyeOpen = 1; // 0...1, blinks included
    double eyeWiden = 0; // 0...1
    double browRaise = 0; // raw
    double browAsym = 0; // raw
    double mouthOpen = 0; // 0...1
    double mouthCurve = 0; // raw; positive smiles
    double armL = 0; // raw
    double armR = 0; // raw
    ArmPose armPose = ArmPose::tucked;
    double recDot = 0; // 0...1
    double waveEnergy = 0; // 0...1
    double waveEnvelope = 0; // 0...1
    std::int64_t recordingSeconds = 0; // >= 0
    bool recordingPaused = false;
    double sceneProgress = 0; // 0 the plain ghost ... 1 the full recording bar
    bool sceneActive = false;
    double perchProgress = 0; // 0 normal ... 1 perched
    double opacity = 1; // 0...1
    double bubbleScale = 0; // 0...1
    SharedText deliveredLabel;
    double secretGlow = 0; // 0...1
    double clock = 0; // engine seconds; stands still while the engine is frozen
    bool reducedMotion = false;

    // The blink flag of the face drawing.
    bool eyesClosed() const { return eyeOpen < 0.35; }

    // Exact, field by field: 0 equals -0, a NaN field makes a frame unequal even to itself, the
    // label compares by its text.
    bool operator==(const CharacterFrame&) const = default;
};

} // namespace CharacterKit
