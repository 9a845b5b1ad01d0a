#pragma once

#include <cstdint>

#include "AppCore/CharacterState.h"
#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/Geometry.h"
#include "CharacterKit/PoseTarget.h"

namespace CharacterUI {

// The pose values the ghost's drawing is made from, as the character view takes them from a
// frame; views of other subsystems (portraits, previews) fill one with values of their own. The
// skin is handed to the drawing beside it. Stored unchanged: the drawing clamps what it needs.
struct GhostFace {
    AppCore::Activity activity = AppCore::Activity::peeking; // recording: the recording-bar scene
    AppCore::Mood mood = AppCore::Mood::neutral;
    bool blink = false; // closes both eyes
    CharacterKit::Size gaze; // moves the eye highlights
    double peek = 1;
    CharacterKit::EdgeSide edgeSide = CharacterKit::EdgeSide::none;
    double gazeConverge = 0;
    double eyeOpen = 1;
    double eyeWiden = 0;
    double browRaise = 0;
    double browAsym = 0;
    double mouthOpen = 0;
    double mouthCurve = 0;
    double armL = 0;
    double armR = 0;
    CharacterKit::ArmPose armPose = CharacterKit::ArmPose::tucked;
    double recDot = 0;
    std::int64_t recordingSeconds = 0;
    bool recordingPaused = false;
    double opacity = 1; // of the whole picture
    double sink = 0;
    double leanZ = 0;
    double clock = 0;
    bool reducedMotion = false;
    double sceneProgress = 0;
    double stretch = 0;
    double squash = 0;
    double bobY = 0;
    double perchProgress = 0; // above 0.002: the perched scene
    double secretGlow = 0; // opacity of the pending-glow rings

    // The face of the character view: every field of the frame of the same name, and the
    // blink flag from the frame's closed eyes.
    static GhostFace fromFrame(const CharacterKit::CharacterFrame& frame)
    {
        GhostFace face;
        face.activity = frame.activity;
        face.mood = frame.mood;
        face.blink = frame.eyesClosed();
        face.gaze = frame.gaze;
        face.peek = frame.peek;
        face.edgeSide = frame.edgeSide;
        face.gazeConverge = frame.gazeConverge;
        face.eyeOpen = frame.eyeOpen;
        face.eyeWiden = frame.eyeWiden;
        face.browRaise = frame.browRaise;
        face.browAsym = frame.browAsym;
        face.mouthOpen = frame.mouthOpen;
        face.mouthCurve = frame.mouthCurve;
        face.armL = frame.armL;
        face.armR = frame.armR;
        face.armPose = frame.armPose;
        face.recDot = frame.recDot;
        face.recordingSeconds = frame.recordingSeconds;
        face.recordingPaused = frame.recordingPaused;
        face.opacity = frame.opacity;
        face.sink = frame.sink;
        face.leanZ = frame.leanZ;
        face.clock = frame.clock;
        face.reducedMotion = frame.reducedMotion;
        face.sceneProgress = frame.sceneProgress;
        face.stretch = frame.stretch;
        face.squash = frame.squash;
        face.bobY = frame.bobY;
        face.perchProgress = frame.perchProgress;
        face.secretGlow = frame.secretGlow;
        return face;
    }

    bool operator==(const GhostFace&) const = default;
};

} // namespace CharacterUI
