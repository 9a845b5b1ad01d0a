#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/CharacterState.h"
#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/EngineInputs.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The page portrait's own animation: a private character engine advanced to each frame's date.
// Frames more than 0.1 s apart resume at 0.1 s rather than catching up; each tick steps the
// engine in sub-steps of at most 1/60 s. Under reduced motion a new activity or mood is first
// stepped to rest (at most 600 steps), so the still shows the settled pose. UI thread only.
class ZibPortraitModel {
public:
    // What the model steps: the character engine, or a test's stand-in.
    class Engine {
    public:
        virtual ~Engine() = default;
        virtual CharacterKit::CharacterFrame step(const CharacterKit::EngineInputs& inputs, double dt) = 0;
        virtual bool isSettled() const = 0;
    };

    // Every new portrait's engine starts from the same random sequence.
    static constexpr std::uint64_t engineSeed = 0x9E3779B97F4A7C15ULL;
    static constexpr double firstFrameSeconds = 1.0 / 30;
    static constexpr double longestFrameSeconds = 0.1;
    static constexpr int preRollLimit = 600;

    // The character engine seeded with `engineSeed`.
    ZibPortraitModel();
    explicit ZibPortraitModel(std::unique_ptr<Engine> engine);
    ~ZibPortraitModel();
    ZibPortraitModel(const ZibPortraitModel&) = delete;
    ZibPortraitModel& operator=(const ZibPortraitModel&) = delete;

    // Peeking, up, intensity 0.35, silent: the ghost when nobody says what it does.
    static AppCore::CharacterState restingState();
    // "<activity>|<mood>": what a pre-roll is remembered by (intensity and level left out).
    static std::string warmUpKey(const AppCore::CharacterState& state);
    // The engine's inputs for a state (the resting state for none): undocked, the given motion
    // setting, every other input at the engine's default.
    static CharacterKit::EngineInputs inputs(const std::optional<AppCore::CharacterState>& state, bool reducedMotion);

    // Advances the engine to `now` and returns the frame to draw.
    CharacterKit::CharacterFrame tick(
        Support::Date now, bool reducedMotion, const std::optional<AppCore::CharacterState>& state);

    // What the last tick did, for tests.
    struct TickReport {
        int preRollSteps = 0;
        int steps = 0;
        double stepSeconds = 0;
    };
    const TickReport& lastTick() const { return lastTick_; }
    const std::optional<std::string>& warmedKey() const { return warmedKey_; }

private:
    std::unique_ptr<Engine> engine_;
    std::optional<Support::Date> lastDate_;
    std::optional<std::string> warmedKey_;
    TickReport lastTick_;
};

} // namespace CorvelleUI
