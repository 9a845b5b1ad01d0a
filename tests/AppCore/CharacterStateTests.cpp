#include "AppCore/CharacterState.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "AppCore/CharacterStatePrinting.h"

using namespace AppCore;
using Support::Json::json;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(Activity, ListsItsTenCasesInOrderWithTheirCaseNamesAsRawTexts)
{
    const std::vector<std::string> expected { "peeking", "listening", "processing", "delivering", "recording", "muted",
        "needsYou", "sleeping", "idleSoft", "napping" };
    ASSERT_EQ(allActivities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toString(allActivities[i]), expected[i]);
        EXPECT_EQ(activityFromString(expected[i]), allActivities[i]);
        EXPECT_EQ(fromString<Activity>(expected[i]), allActivities[i]);
    }
}

TEST(Activity, BuildsNothingFromAnyOtherText)
{
    for (const char* text : { "", "Peeking", "needsyou", " listening", "idle_soft", "neutral" })
        EXPECT_EQ(activityFromString(text), std::nullopt) << text;
}

TEST(Activity, SplitsIntoFourRestingAndSixWorkingActivities)
{
    const std::unordered_set<Activity> resting { Activity::peeking, Activity::sleeping, Activity::idleSoft,
        Activity::napping };
    int working = 0;
    for (auto activity : allActivities) {
        EXPECT_EQ(isResting(activity), resting.count(activity) == 1) << toString(activity);
        working += isResting(activity) ? 0 : 1;
    }
    EXPECT_EQ(working, 6);
}

TEST(Activity, CodesAsJsonAsItsRawTextAndRefusesOtherValues)
{
    EXPECT_EQ(json(Activity::needsYou), json("needsYou"));
    EXPECT_EQ(json("idleSoft").get<Activity>(), Activity::idleSoft);
    EXPECT_THROW(json("asleep").get<Activity>(), Support::Json::DecodeError);
    EXPECT_THROW(json(3).get<Activity>(), Support::Json::DecodeError);
}

TEST(Mood, ListsItsThreeCasesCodesAsJsonAndBuildsOnlyFromItsRawTexts)
{
    const std::vector<std::string> expected { "neutral", "up", "heavy" };
    ASSERT_EQ(allMoods.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toString(allMoods[i]), expected[i]);
        EXPECT_EQ(moodFromString(expected[i]), allMoods[i]);
        EXPECT_EQ(json(allMoods[i]), json(expected[i]));
        EXPECT_EQ(json(expected[i]).get<Mood>(), allMoods[i]);
    }
    EXPECT_EQ(moodFromString("Up"), std::nullopt);
    EXPECT_EQ(fromString<Mood>("down"), std::nullopt);
    EXPECT_THROW(json("down").get<Mood>(), Support::Json::DecodeError);
    EXPECT_THROW(json(nullptr).get<Mood>(), Support::Json::DecodeError);
}

TEST(CharacterState, ConstructionClampsIntensityAndLevelIntoTheUnitRange)
{
    struct Case {
        double given;
        double stored;
    };
    const Case cases[] = {
        { 2, 1 },
        { 1, 1 },
        { 0.5, 0.5 },
        { 0, 0 },
        { -1, 0 },
        { -0.0001, 0 },
        { 1.0001, 1 },
        { notANumber, 0 },
        { infinity, 1 },
        { -infinity, 0 },
    };
    for (const auto& c : cases) {
        CharacterState state(Activity::listening, Mood::up, c.given, c.given);
        EXPECT_EQ(state.moodIntensity, c.stored) << c.given;
        EXPECT_EQ(state.audioLevel, c.stored) << c.given;
        EXPECT_EQ(state.activity, Activity::listening);
        EXPECT_EQ(state.mood, Mood::up);
    }
    CharacterState mixed(Activity::peeking, Mood::neutral, 2, -1);
    EXPECT_EQ(mixed.moodIntensity, 1);
    EXPECT_EQ(mixed.audioLevel, 0);
}

TEST(CharacterState, AssigningAFieldStoresTheValueUnchangedAndEqualityComparesAllFourFields)
{
    CharacterState state(Activity::peeking, Mood::neutral, 0, 0);
    state.moodIntensity = 2.5;
    state.audioLevel = -1;
    EXPECT_EQ(state.moodIntensity, 2.5);
    EXPECT_EQ(state.audioLevel, -1);

    const CharacterState a(Activity::listening, Mood::up, 0.7, 0.3);
    EXPECT_EQ(a, CharacterState(Activity::listening, Mood::up, 0.7, 0.3));
    EXPECT_NE(a, CharacterState(Activity::processing, Mood::up, 0.7, 0.3));
    EXPECT_NE(a, CharacterState(Activity::listening, Mood::heavy, 0.7, 0.3));
    EXPECT_NE(a, CharacterState(Activity::listening, Mood::up, 0.7000001, 0.3));
    EXPECT_NE(a, CharacterState(Activity::listening, Mood::up, 0.7, 0.3000001));
}

TEST(CharacterTrigger, TakesAreEqualOnlyWithTheSameName)
{
    EXPECT_EQ(CharacterTrigger::take("wave"), CharacterTrigger::take("wave"));
    EXPECT_NE(CharacterTrigger::take("wave"), CharacterTrigger::take("sigh"));
    EXPECT_NE(CharacterTrigger::take(""), CharacterTrigger::poke());
    EXPECT_NE(CharacterTrigger::poke(), CharacterTrigger::deliverPulse());
    EXPECT_EQ(CharacterTrigger::deliverPulse(), CharacterTrigger::deliverPulse());
    EXPECT_EQ(CharacterTrigger::take("stretch").kind(), CharacterTrigger::Kind::take);
    EXPECT_EQ(CharacterTrigger::take("stretch").name(), "stretch");
}

TEST(AppEvent, IsEqualForTheSameCaseWithEqualPayloads)
{
    EXPECT_EQ(AppEvent::permissionOrOfflineError("no mic"), AppEvent::permissionOrOfflineError("no mic"));
    EXPECT_NE(AppEvent::permissionOrOfflineError("no mic"), AppEvent::permissionOrOfflineError("offline"));
    EXPECT_EQ(AppEvent::audioLevel(0.25), AppEvent::audioLevel(0.25));
    EXPECT_NE(AppEvent::audioLevel(0.25), AppEvent::audioLevel(0.2500001));
    EXPECT_NE(AppEvent::micCapturing(), AppEvent::backendProcessing());
    EXPECT_EQ(AppEvent::returnedToIdle(), AppEvent::returnedToIdle());
}

TEST(RecordingCharacterRenderer, KeepsEveryStateAndTriggerInTheOrderGiven)
{
    RecordingCharacterRenderer renderer;
    EXPECT_TRUE(renderer.states.empty());
    EXPECT_TRUE(renderer.firedTriggers.empty());
    EXPECT_EQ(renderer.lastState(), std::nullopt);

    const CharacterState first(Activity::listening, Mood::neutral, 0, 0.2);
    const CharacterState second(Activity::processing, Mood::neutral, 0, 0.2);
    const CharacterState third(Activity::listening, Mood::neutral, 0, 0.2);
    renderer.render(first);
    renderer.fire(CharacterTrigger::poke());
    renderer.render(second);
    renderer.render(third);

    EXPECT_EQ(renderer.states, (std::vector<CharacterState> { first, second, third }));
    EXPECT_EQ(renderer.firedTriggers, std::vector<CharacterTrigger> { CharacterTrigger::poke() });
    EXPECT_EQ(renderer.lastState(), third);
}
