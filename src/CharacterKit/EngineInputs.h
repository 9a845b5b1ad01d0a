#pragma once

#include <cstdint>

#include "AppCore/CharacterState.h"
#include "AppCore/DailyMood.h"
#include "CharacterKit/Geometry.h"
#include "CharacterKit/PoseTarget.h"
#include "CharacterKit/SharedText.h"

namespace CharacterKit {

// What the engine's owner tells it on each step. A plain record; the defaults are the resting
// ghost docked at the right edge.
struct EngineInputs {
    double proximity = 0; // closeness of the pointer, 0 far away ... 1 at the ghost
    Size cursorGaze; // where the eyes would look to follow the pointer, each -1...1
    double cursorSpeed = 0; // points per second
    bool dragging = false;
    double dragVelX = 0; // horizontal drag velocity, points per second
    bool docked = true;
    EdgeSide edgeSide = EdgeSide::right;
    bool reducedMotion = false;
    bool perched = false; // perch on the chat panel
    bool chatTyping = false; // the user types in the chat panel
    std::int64_t recordingSeconds = 0; // passed through
    bool recordingPaused = false; // passed through
    SharedText deliveredLabel; // passed through
    double discretion = 1; // scale of all ambient motion, 0...1
    double lidHeaviness = 0; // drowsiness of the eyelids, 0...1
    AppCore::DailyMood dailyMood = AppCore::DailyMood::calm;
    bool pendingGlow = false; // glow for a moment at intervals
    AppCore::CharacterState state;

    bool operator==(const EngineInputs&) const = default;
};

} // namespace CharacterKit
