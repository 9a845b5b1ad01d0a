#pragma once

#include <cstdint>
#include <optional>

#include "AppCore/CharacterState.h"
#include "CharacterKit/Blinker.h"
#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/EngineInputs.h"
#include "CharacterKit/OneShot.h"
#include "CharacterKit/Spring.h"

namespace CharacterKit {

// The ghost's animation: 26 damped springs, a few free-running phases, the running one-shot
// gesture and the blink timer, turned into one `CharacterFrame` per step. A plain value (copying
// it copies all of its state), deterministic for a given seed, inputs and time steps, and
// mutated by one caller at a time. `step` allocates nothing and calls no system service.
struct CharacterEngine {
    Spring reveal { 0.35 };
    Spring stretchS { 0 };
    Spring squashS { 0 };
    Spring leanS { 0 };
    double bobPhase = 0; // radians
    double clock = 0; // seconds
    double swayPhase = 0;
    double pokePhase = 0;
    double wavePhase = 0;
    double pokeContribution = 0; // the last needs-you nudge added to the bob
    Spring saccadeS { 0 };
    bool cursorSpeedWasHigh = false;
    Spring moodIntensityS { 0 };
    Spring peekS { 0.28 };
    Spring postureLeanS { 0 };
    Spring leanZS { 0 };
    Spring scaleS { 0 };
    Spring eyeOpenS { 1 };
    Spring eyeWidenS { 0 };
    Spring browRaiseS { 0 };
    Spring browAsymS { 0 };
    Spring armLS { 0 };
    Spring armRS { 0 };
    Spring mouthOpenS { 0 };
    Spring mouthCurveS { 0 };
    Spring recDotS { 0 };
    Spring waveEnvS { 0 };
    Spring bubbleScaleS { 0 };
    Spring opacityS { 1 };
    Spring sinkS { 0 };
    Spring gazeConvergeS { 0.5 };
    std::optional<OneShot> shot;
    double shotAmp = 1; // strength of the running gesture's impulses
    Spring sceneS { 0 }; // progress of the recording-bar scene
    std::optional<AppCore::Activity> lastActivity;
    bool exitBouncePending = false;
    double vigilPhase = 0; // gaze sweep during the recording scene
    double glowPhase = 0; // seconds into the 45-second glow cycle
    Spring perchS { 0 }; // progress of perching on the chat panel
    bool perchWasOn = false;
    bool perchExitBouncePending = false;
    double perchWatchPhase = 0;
    Blinker blinker;

    // Every spring at rest on its starting value; the blinker seeded and its first delay drawn.
    explicit CharacterEngine(std::uint64_t seed)
        : blinker(seed)
    {
    }

    // Advances every channel by `dt` seconds (not bounded here: the owner keeps it small).
    CharacterFrame step(const EngineInputs& inputs, double dt);

    // No gesture runs and every spring rests on its last target.
    bool isSettled() const;

    // Starts `kind` from its beginning at full strength, replacing any running gesture.
    void fire(OneShotKind kind);
    // The same, with the impulses scaled by min(|velocity| / 1200, 1) (points per second).
    void fire(OneShotKind kind, double velocity);
    void kickPeek(double x) { peekS.velocity += x; }
    void kickStretch(double x) { stretchS.velocity += x; }
    void addSquash(double x) { squashS.value += x; }
    // Raises the mood intensity to min(x, 1) unless it is already higher; it then decays.
    void bumpMood(double x);
    // How far the ghost shows itself from its edge, 0...1.
    double revealProgress() const;

    bool operator==(const CharacterEngine&) const = default;
};

} // namespace CharacterKit
