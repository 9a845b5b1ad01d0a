#include "CorvelleUI/Room/ZibPortraitModel.h"

#include <algorithm>
#include <cmath>

#include "CharacterKit/CharacterEngine.h"

namespace CorvelleUI {

namespace {

class ZibPortraitCharacterEngine : public ZibPortraitModel::Engine {
public:
    ZibPortraitCharacterEngine()
        : engine_(ZibPortraitModel::engineSeed)
    {
    }
    CharacterKit::CharacterFrame step(const CharacterKit::EngineInputs& inputs, double dt) override
    {
        return engine_.step(inputs, dt);
    }
    bool isSettled() const override { return engine_.isSettled(); }

private:
    CharacterKit::CharacterEngine engine_;
};

} // namespace

ZibPortraitModel::ZibPortraitModel()
    : ZibPortraitModel(std::make_unique<ZibPortraitCharacterEngine>())
{
}

ZibPortraitModel::ZibPortraitModel(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine))
{
}

ZibPortraitModel::~ZibPortraitModel() = default;

AppCore::CharacterState ZibPortraitModel::restingState()
{
    return AppCore::CharacterState(AppCore::Activity::peeking, AppCore::Mood::up, 0.35, 0);
}

std::string ZibPortraitModel::warmUpKey(const AppCore::CharacterState& state)
{
    return AppCore::toString(state.activity) + "|" + AppCore::toString(state.mood);
}

CharacterKit::EngineInputs ZibPortraitModel::inputs(
    const std::optional<AppCore::CharacterState>& state, bool reducedMotion)
{
    CharacterKit::EngineInputs inputs;
    inputs.docked = false;
    inputs.reducedMotion = reducedMotion;
    inputs.state = state.value_or(restingState());
    return inputs;
}

CharacterKit::CharacterFrame ZibPortraitModel::tick(
    Support::Date now, bool reducedMotion, const std::optional<AppCore::CharacterState>& state)
{
    double dt = firstFrameSeconds;
    if (lastDate_) {
        dt = static_cast<double>(now.microsecondsSince1970() - lastDate_->microsecondsSince1970()) / 1e6;
        dt = std::clamp(dt, 0.0, longestFrameSeconds);
    }
    lastDate_ = now;
    const CharacterKit::EngineInputs stepInputs = inputs(state, reducedMotion);
    lastTick_ = {};

    if (reducedMotion) {
        const std::string key = warmUpKey(stepInputs.state);
        if (warmedKey_ != key) {
            warmedKey_ = key;
            do {
                engine_->step(stepInputs, firstFrameSeconds);
                ++lastTick_.preRollSteps;
            } while (!engine_->isSettled() && lastTick_.preRollSteps < preRollLimit);
        }
    }

    // One step never covers more than 1/60 s; a tiny epsilon keeps 2/60 from reading as 3 steps.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt * 60 - 1e-9)));
    lastTick_.steps = steps;
    lastTick_.stepSeconds = dt / steps;
    CharacterKit::CharacterFrame frame;
    for (int i = 0; i < steps; ++i) {
        frame = engine_->step(stepInputs, dt / steps);
    }
    return frame;
}

} // namespace CorvelleUI
