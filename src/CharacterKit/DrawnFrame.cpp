#include "CharacterKit/DrawnFrame.h"

#include <cmath>

namespace CharacterKit {

namespace {

// `value` to the nearest multiple of `step`; a value that is not a number as it is.
double stepped(double value, double step)
{
    return std::isfinite(value) ? std::round(value / step) * step : value;
}

} // namespace

CharacterFrame drawnFrame(const CharacterFrame& frame)
{
    using AppCore::Activity;
    CharacterFrame drawn = frame;
    drawn.moodIntensity = 0;
    drawn.waveEnvelope = 0;
    drawn.sceneActive = false;
    constexpr double pose = 1.0 / 256;
    drawn.bobY = stepped(frame.bobY, 1);
    drawn.lean = stepped(frame.lean, 0.5);
    drawn.scale = stepped(frame.scale, pose);
    drawn.stretch = stepped(frame.stretch, pose);
    drawn.squash = stepped(frame.squash, pose);
    drawn.sink = stepped(frame.sink, 1.0 / 32);
    drawn.leanZ = stepped(frame.leanZ, 1.0 / 8);
    for (double* field : { &drawn.gaze.width, &drawn.gaze.height, &drawn.gazeConverge, &drawn.eyeOpen, &drawn.eyeWiden,
             &drawn.browRaise, &drawn.browAsym, &drawn.mouthOpen, &drawn.mouthCurve, &drawn.armL, &drawn.armR,
             &drawn.opacity, &drawn.secretGlow }) {
        *field = stepped(*field, pose);
    }
    // The clock moves the bubble's dots and bars, the recording bar and the recording dot's pulse;
    // the sound only the bubble's bars.
    const bool bubble = frame.bubbleScale > 0.01;
    const bool recording = frame.activity == Activity::recording;
    const bool recordingDot = frame.recDot > 0.001 && !frame.reducedMotion;
    if (!bubble && !recording && !recordingDot)
        drawn.clock = 0;
    else
        drawn.clock = stepped(frame.clock, 1.0 / drawnClockSteps);
    if (!bubble) {
        drawn.bubbleScale = 0;
        drawn.audioLevel = 0;
        drawn.waveEnergy = 0;
    }
    return drawn;
}

} // namespace CharacterKit
