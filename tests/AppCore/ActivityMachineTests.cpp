#include "AppCore/ActivityMachine.h"

#include <limits>

#include <gtest/gtest.h>

#include "AppCore/CharacterStatePrinting.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace ActivityMachineTests {

using namespace AppCore;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

ActivityMachine machineIn(Activity activity)
{
    return ActivityMachine(CharacterState(activity, Mood::up, 0.8, 0.4));
}

} // namespace

TEST(ActivityMachine, MovesEachEventToItsActivityAndReturnsItsTriggerFromEveryActivity)
{
    struct Case {
        AppEvent event;
        Activity activity;
        std::optional<CharacterTrigger> trigger;
    };
    const Case cases[] = {
        { AppEvent::permissionOrOfflineError("Microphone access is off"), Activity::needsYou,
            CharacterTrigger::poke() },
        { AppEvent::permissionOrOfflineError(""), Activity::needsYou, CharacterTrigger::poke() },
        { AppEvent::micCapturing(), Activity::listening, std::nullopt },
        { AppEvent::backendProcessing(), Activity::processing, std::nullopt },
        { AppEvent::insertionCompleted(), Activity::delivering, CharacterTrigger::deliverPulse() },
        { AppEvent::returnedToIdle(), Activity::peeking, std::nullopt },
    };
    for (const auto& c : cases) {
        for (auto from : allActivities) {
            auto machine = machineIn(from);
            // Handled twice: the same event may repeat and gives the same result.
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(machine.handle(c.event), c.trigger) << toString(from);
                EXPECT_EQ(machine.state, CharacterState(c.activity, Mood::up, 0.8, 0.4))
                    << toString(from) << " -> " << toString(c.activity);
            }
        }
    }
}

TEST(ActivityMachine, StoresTheAudioLevelClampedAndKeepsTheActivity)
{
    struct Case {
        double level;
        double stored;
    };
    const Case cases[] = { { 0.35, 0.35 }, { 1.7, 1 }, { -0.2, 0 }, { notANumber, 0 }, { 0, 0 }, { 1, 1 } };
    for (const auto& c : cases) {
        auto machine = machineIn(Activity::listening);
        EXPECT_EQ(machine.handle(AppEvent::audioLevel(c.level)), std::nullopt);
        EXPECT_EQ(machine.state, CharacterState(Activity::listening, Mood::up, 0.8, c.stored)) << c.level;
    }
}

TEST(ActivityMachine, KeepsTheLastLevelAcrossActivityChangesOfATake)
{
    ActivityMachine machine(CharacterState {});
    machine.handle(AppEvent::micCapturing());
    machine.handle(AppEvent::audioLevel(0.6));
    machine.handle(AppEvent::backendProcessing());
    EXPECT_EQ(machine.state, CharacterState(Activity::processing, Mood::neutral, 0, 0.6));
    EXPECT_EQ(machine.handle(AppEvent::insertionCompleted()), CharacterTrigger::deliverPulse());
    EXPECT_EQ(machine.handle(AppEvent::micCapturing()), std::nullopt);
    EXPECT_EQ(machine.state.activity, Activity::listening);
    EXPECT_EQ(machine.handle(AppEvent::insertionCompleted()), CharacterTrigger::deliverPulse());
    machine.handle(AppEvent::returnedToIdle());
    EXPECT_EQ(machine.state, CharacterState(Activity::peeking, Mood::neutral, 0, 0.6));
}

TEST(ActivityMachine, SetMoodShowsOnlyMoodsFromSixTenthsClampedIntoTheUnitRange)
{
    struct Case {
        Mood mood;
        double intensity;
        Mood storedMood;
        double storedIntensity;
    };
    const Case cases[] = {
        { Mood::up, 0.59, Mood::neutral, 0 },
        { Mood::up, 0.6, Mood::up, 0.6 },
        { Mood::heavy, 3, Mood::heavy, 1 },
        { Mood::heavy, 1, Mood::heavy, 1 },
        { Mood::heavy, -2, Mood::neutral, 0 },
        { Mood::up, notANumber, Mood::up, 0 },
        { Mood::neutral, 0.9, Mood::neutral, 0.9 },
    };
    for (const auto& c : cases) {
        ActivityMachine machine(CharacterState(Activity::listening, Mood::heavy, 0.7, 0.3));
        machine.setMood(c.mood, c.intensity);
        EXPECT_EQ(machine.state, CharacterState(Activity::listening, c.storedMood, c.storedIntensity, 0.3))
            << toString(c.mood) << " " << c.intensity;
    }
}

TEST(ActivityMachine, DecayMoodLowersTheIntensityAndTurnsNeutralAtZero)
{
    struct Case {
        double from;
        double amount;
        Mood mood;
        double intensity;
    };
    const Case cases[] = {
        { 0.25, 0.25, Mood::neutral, 0 },
        { 0.5, 0.25, Mood::up, 0.25 },
        { 0.5, 2, Mood::neutral, 0 },
        { 0.5, -0.25, Mood::up, 0.75 },
        { 0.5, -3, Mood::up, 1 },
        { 0.5, notANumber, Mood::neutral, 0 },
        { 0.5, 0, Mood::up, 0.5 },
    };
    for (const auto& c : cases) {
        ActivityMachine machine(CharacterState(Activity::peeking, Mood::up, c.from, 0.1));
        machine.decayMood(c.amount);
        EXPECT_EQ(machine.state, CharacterState(Activity::peeking, c.mood, c.intensity, 0.1))
            << c.from << " - " << c.amount;
    }
}

} // namespace ActivityMachineTests
