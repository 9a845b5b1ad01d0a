#include "CorvelleUI/Room/ZibPortraitModel.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CorvelleUI::ZibPortraitModel;

// Records every step; settles after `settleAfter` steps (never when negative).
struct StepLog {
    std::vector<double> lengths;
    std::vector<CharacterKit::EngineInputs> inputs;
    int settleAfter = -1;
};

class RecordingEngine : public ZibPortraitModel::Engine {
public:
    explicit RecordingEngine(std::shared_ptr<StepLog> log)
        : log_(std::move(log))
    {
    }
    CharacterKit::CharacterFrame step(const CharacterKit::EngineInputs& inputs, double dt) override
    {
        log_->lengths.push_back(dt);
        log_->inputs.push_back(inputs);
        CharacterKit::CharacterFrame frame;
        frame.clock = static_cast<double>(log_->lengths.size());
        return frame;
    }
    bool isSettled() const override
    {
        return log_->settleAfter >= 0 && static_cast<int>(log_->lengths.size()) >= log_->settleAfter;
    }

private:
    std::shared_ptr<StepLog> log_;
};

struct Portrait {
    std::shared_ptr<StepLog> log = std::make_shared<StepLog>();
    ZibPortraitModel model { std::make_unique<RecordingEngine>(log) };
};

Support::Date at(double seconds)
{
    return Support::Date::fromSecondsSince1970(1'700'000'000 + seconds);
}

AppCore::CharacterState state(AppCore::Activity activity, AppCore::Mood mood, double intensity = 0.5)
{
    return AppCore::CharacterState(activity, mood, intensity, 0);
}

} // namespace

TEST(ZibPortraitModel, FrameIntervalsAreClampedAndSplitIntoStepsOfASixtiethAtMost)
{
    Portrait portrait;
    // The first tick: 1/30 s as two steps.
    auto frame = portrait.model.tick(at(0), false, std::nullopt);
    ASSERT_EQ(portrait.log->lengths.size(), 2U);
    EXPECT_DOUBLE_EQ(portrait.log->lengths[0], 1.0 / 60);
    EXPECT_DOUBLE_EQ(frame.clock, 2) << "the frame of the last sub-step";
    struct Case {
        double next;
        int steps;
        double length;
    };
    for (const Case& c : {
             Case { 2.0, 6, 0.1 / 6 }, // two seconds later: capped at 0.1 s
             Case { 1.0, 1, 0.0 }, // earlier than the last: one step of nothing
             Case { 1.05, 3, 0.05 / 3 },
             Case { 1.05, 1, 0.0 },
         }) {
        portrait.log->lengths.clear();
        portrait.model.tick(at(c.next), false, std::nullopt);
        ASSERT_EQ(portrait.log->lengths.size(), static_cast<std::size_t>(c.steps)) << c.next;
        for (const double length : portrait.log->lengths) {
            EXPECT_NEAR(length, c.length, 1e-9) << c.next;
        }
        EXPECT_EQ(portrait.model.lastTick().preRollSteps, 0);
    }
}

TEST(ZibPortraitModel, WithoutAStateTheEngineSeesTheRestingGhostUndocked)
{
    Portrait portrait;
    portrait.model.tick(at(0), false, std::nullopt);
    const auto& inputs = portrait.log->inputs.back();
    EXPECT_EQ(inputs.state.activity, AppCore::Activity::peeking);
    EXPECT_EQ(inputs.state.mood, AppCore::Mood::up);
    EXPECT_DOUBLE_EQ(inputs.state.moodIntensity, 0.35);
    EXPECT_DOUBLE_EQ(inputs.state.audioLevel, 0);
    EXPECT_FALSE(inputs.docked);
    EXPECT_FALSE(inputs.reducedMotion);
    CharacterKit::EngineInputs expected;
    expected.docked = false;
    expected.state = ZibPortraitModel::restingState();
    EXPECT_EQ(inputs, expected) << "every other input is the engine's default";
    EXPECT_EQ(ZibPortraitModel::warmUpKey(ZibPortraitModel::restingState()), "peeking|up");
    EXPECT_EQ(ZibPortraitModel::warmUpKey(state(AppCore::Activity::needsYou, AppCore::Mood::heavy)), "needsYou|heavy");
    EXPECT_FALSE(portrait.model.warmedKey()) << "no pre-roll while animating";
}

TEST(ZibPortraitModel, ReducedMotionPreRollsOncePerActivityAndMood)
{
    Portrait portrait;
    portrait.log->settleAfter = 40;
    const auto listeningUp = state(AppCore::Activity::listening, AppCore::Mood::up);
    portrait.model.tick(at(0), true, listeningUp);
    EXPECT_EQ(portrait.model.lastTick().preRollSteps, 40);
    EXPECT_DOUBLE_EQ(portrait.log->lengths.front(), 1.0 / 30);
    EXPECT_TRUE(portrait.log->inputs.front().reducedMotion);
    EXPECT_EQ(portrait.model.warmedKey(), "listening|up");
    struct Case {
        bool reduced;
        AppCore::CharacterState shown;
        bool preRolls;
        const char* what;
    };
    for (const Case& c : {
             Case { true, listeningUp, false, "the same activity and mood" },
             Case { true, state(AppCore::Activity::listening, AppCore::Mood::up, 0.9), false, "intensity alone" },
             Case { true, state(AppCore::Activity::listening, AppCore::Mood::heavy), true, "up to heavy" },
             Case { false, state(AppCore::Activity::listening, AppCore::Mood::heavy), false, "motion back on" },
             Case { true, state(AppCore::Activity::listening, AppCore::Mood::heavy), false, "reduced again, unchanged" },
         }) {
        portrait.log->settleAfter = static_cast<int>(portrait.log->lengths.size()) + 10;
        portrait.model.tick(at(1), c.reduced, c.shown);
        EXPECT_EQ(portrait.model.lastTick().preRollSteps, c.preRolls ? 10 : 0) << c.what;
    }
}

TEST(ZibPortraitModel, AnEngineThatNeverSettlesStopsPreRollingAfterSixHundredSteps)
{
    Portrait portrait;
    portrait.model.tick(at(0), true, std::nullopt);
    EXPECT_EQ(portrait.model.lastTick().preRollSteps, 600);
    EXPECT_EQ(portrait.log->lengths.size(), 602U) << "then the tick's own two steps";
    // An engine settled already still makes one step of pre-roll.
    Portrait settled;
    settled.log->settleAfter = 0;
    settled.model.tick(at(0), true, std::nullopt);
    EXPECT_EQ(settled.model.lastTick().preRollSteps, 1);
}

TEST(ZibPortraitModel, TheRealEngineComesToRestUnderReducedMotion)
{
    ZibPortraitModel model;
    model.tick(at(0), true, state(AppCore::Activity::peeking, AppCore::Mood::neutral));
    EXPECT_GT(model.lastTick().preRollSteps, 0);
    EXPECT_LT(model.lastTick().preRollSteps, ZibPortraitModel::preRollLimit);
    // Two portraits start from the same sequence.
    ZibPortraitModel first;
    ZibPortraitModel second;
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(first.tick(at(i / 30.0), false, std::nullopt), second.tick(at(i / 30.0), false, std::nullopt));
    }
}
