#include "AppCore/CharacterStateHub.h"

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "AppCore/CharacterStatePrinting.h"

using namespace AppCore;
using Support::Date;

namespace {

const CharacterState initial(Activity::peeking, Mood::neutral, 0, 0);
const CharacterState mutedState(Activity::muted, Mood::neutral, 0, 0);

CharacterState withActivity(CharacterState state, Activity activity)
{
    state.activity = activity;
    return state;
}

// A hub on a hand-driven clock with one recording receiver.
struct HubFixture {
    Date now = Date::fromSecondsSince1970(1'800'000'000);
    std::shared_ptr<RecordingCharacterRenderer> receiver = std::make_shared<RecordingCharacterRenderer>();
    CharacterStateHub hub { { receiver }, [this] { return now; } };

    void advance(double seconds) { now = now.addingSeconds(seconds); }
    Activity shown() const { return receiver->lastState().value_or(initial).activity; }
    // A take that worked and went back to resting, leaving `lastWorkEndedAt` at the current time.
    void finishATake()
    {
        hub.render(CharacterState(Activity::listening, Mood::neutral, 0, 0.3));
        hub.render(initial);
    }
};

} // namespace

TEST(CharacterStateHub, ForwardsNothingUntilTheFirstRecomputationAndThenOnlyChanges)
{
    HubFixture f;
    EXPECT_TRUE(f.receiver->states.empty());
    EXPECT_EQ(f.hub.lastForwarded(), std::nullopt);
    EXPECT_EQ(f.hub.resolved(), initial);
    EXPECT_EQ(f.hub.base(), initial);
    EXPECT_EQ(f.hub.publisher().value(), initial);

    f.hub.refresh();
    f.hub.refresh();
    EXPECT_EQ(f.receiver->states, std::vector<CharacterState> { initial });

    const CharacterState level3(Activity::listening, Mood::neutral, 0, 0.3);
    const CharacterState level4(Activity::listening, Mood::neutral, 0, 0.4);
    f.hub.render(level3);
    f.hub.render(level3);
    f.hub.render(level4);
    EXPECT_EQ(f.receiver->states, (std::vector<CharacterState> { initial, level3, level4 }));
}

TEST(CharacterStateHub, ServesReceiversInOrderAndThenThePublisher)
{
    Date now;
    std::vector<std::string> order;
    struct Named : CharacterRendering {
        std::string name;
        std::vector<std::string>* order;
        Named(std::string name, std::vector<std::string>* order)
            : name(std::move(name))
            , order(order)
        {
        }
        void render(const CharacterState&) override { order->push_back(name); }
        void fire(const CharacterTrigger&) override { order->push_back(name + " fire"); }
    };
    CharacterStateHub hub(
        { std::make_shared<Named>("a", &order), std::make_shared<Named>("b", &order) }, [&] { return now; });
    std::vector<CharacterState> published;
    auto subscription = hub.publisher().subscribe([&](const CharacterState& state) {
        order.push_back("publisher");
        published.push_back(state);
    });
    EXPECT_EQ(published, std::vector<CharacterState> { initial });

    order.clear();
    hub.render(CharacterState(Activity::processing, Mood::neutral, 0, 0));
    hub.fire(CharacterTrigger::deliverPulse());
    EXPECT_EQ(order, (std::vector<std::string> { "a", "b", "publisher", "a fire", "b fire" }));

    subscription.cancel();
    hub.render(initial);
    EXPECT_EQ(published.size(), 2u);
}

TEST(CharacterStateHub, PublishesTheFirstForwardEvenThoughItEqualsTheInitialValue)
{
    HubFixture f;
    std::vector<CharacterState> seen;
    auto subscription = f.hub.publisher().subscribe([&](const CharacterState& state) { seen.push_back(state); });
    f.hub.refresh();
    f.hub.refresh();
    EXPECT_EQ(seen, (std::vector<CharacterState> { initial, initial }));
}

TEST(CharacterStateHub, HandsANewPublisherSubscriberTheStateLastForwarded)
{
    HubFixture f;
    const CharacterState listening(Activity::listening, Mood::up, 0.7, 0.2);
    f.hub.render(listening);
    std::vector<CharacterState> seen;
    auto subscription = f.hub.publisher().subscribe([&](const CharacterState& state) { seen.push_back(state); });
    f.hub.render(initial);
    EXPECT_EQ(seen, (std::vector<CharacterState> { listening, initial }));
}

TEST(CharacterStateHub, MuteOverridesEveryClaimAndDropsTriggersUntilReleased)
{
    HubFixture f;
    f.hub.setCallActive(true);
    f.hub.render(CharacterState(Activity::listening, Mood::heavy, 0.9, 0.5));
    f.hub.setMuted(true);
    EXPECT_EQ(f.receiver->lastState(), mutedState);
    EXPECT_EQ(f.hub.resolved(), mutedState);

    f.hub.fire(CharacterTrigger::poke());
    f.hub.render(initial);
    f.hub.stretch();
    EXPECT_TRUE(f.receiver->firedTriggers.empty());
    EXPECT_EQ(f.receiver->lastState(), mutedState);

    f.hub.setMuted(false);
    EXPECT_EQ(f.receiver->lastState(), withActivity(initial, Activity::recording));
    f.hub.fire(CharacterTrigger::poke());
    EXPECT_EQ(f.receiver->firedTriggers, std::vector<CharacterTrigger> { CharacterTrigger::poke() });
}

TEST(CharacterStateHub, ACallShowsRecordingUnlessADictationTakeIsWorking)
{
    HubFixture f;
    const CharacterState happy(Activity::peeking, Mood::up, 0.8, 0);
    f.hub.render(happy);
    f.hub.setCallActive(true);
    EXPECT_EQ(f.receiver->lastState(), CharacterState(Activity::recording, Mood::up, 0.8, 0));

    const CharacterState listening(Activity::listening, Mood::up, 0.8, 0.3);
    f.hub.render(listening);
    EXPECT_EQ(f.receiver->lastState(), listening);
    f.hub.render(happy);
    EXPECT_EQ(f.receiver->lastState(), CharacterState(Activity::recording, Mood::up, 0.8, 0));

    f.hub.setCallActive(false);
    EXPECT_EQ(f.receiver->lastState(), happy);
}

TEST(CharacterStateHub, StartingACallClearsAPendingNeedsYouPrompt)
{
    HubFixture f;
    f.hub.render(CharacterState(Activity::needsYou, Mood::heavy, 0.7, 0.2));
    f.hub.setCallActive(true);
    EXPECT_EQ(f.hub.base(), initial);
    EXPECT_EQ(f.receiver->lastState(), withActivity(initial, Activity::recording));

    // Stopping a call keeps a prompt that arrives during it.
    const CharacterState prompt(Activity::needsYou, Mood::neutral, 0, 0);
    f.hub.render(prompt);
    f.hub.setCallActive(false);
    EXPECT_EQ(f.hub.base(), prompt);
}

TEST(CharacterStateHub, SleepShowsAtOnceWithoutWorkAndOnlyTenSecondsAfterWorkEnded)
{
    {
        HubFixture f;
        f.hub.setSleeping(true);
        EXPECT_EQ(f.shown(), Activity::sleeping);
    }
    {
        HubFixture f;
        f.finishATake();
        EXPECT_EQ(f.hub.lastWorkEndedAt(), f.now);
        f.advance(5);
        f.hub.setSleeping(true);
        EXPECT_EQ(f.shown(), Activity::peeking);
        f.hub.setIdleRung(IdleRung::soft);
        EXPECT_EQ(f.shown(), Activity::idleSoft);
        f.advance(4.999999);
        f.hub.refresh();
        EXPECT_EQ(f.shown(), Activity::idleSoft);
        f.advance(0.000001);
        f.hub.refresh();
        EXPECT_EQ(f.shown(), Activity::sleeping);
    }
}

TEST(CharacterStateHub, TheEndOfACallStartsTheGraceBeforeSleep)
{
    HubFixture f;
    f.hub.setSleeping(true);
    f.hub.setCallActive(true);
    EXPECT_EQ(f.shown(), Activity::recording);
    EXPECT_TRUE(f.hub.workWasActive());
    f.advance(60);
    f.hub.setCallActive(false);
    EXPECT_EQ(f.hub.lastWorkEndedAt(), f.now);
    EXPECT_FALSE(f.hub.workWasActive());
    EXPECT_EQ(f.shown(), Activity::peeking);
    f.advance(9);
    f.hub.refresh();
    EXPECT_EQ(f.shown(), Activity::peeking);
    f.advance(1);
    f.hub.refresh();
    EXPECT_EQ(f.shown(), Activity::sleeping);
}

TEST(CharacterStateHub, IdleRungsShowUnlessSleepHasTakenOver)
{
    HubFixture f;
    const CharacterState base(Activity::peeking, Mood::up, 0.7, 0);
    f.hub.render(base);
    struct Case {
        std::optional<IdleRung> rung;
        Activity shown;
    };
    for (const Case& c : { Case { IdleRung::soft, Activity::idleSoft }, Case { IdleRung::nap, Activity::napping },
             Case { std::nullopt, Activity::peeking } }) {
        f.hub.setIdleRung(c.rung);
        EXPECT_EQ(f.receiver->lastState(), withActivity(base, c.shown));
    }
    f.hub.setIdleRung(IdleRung::nap);
    f.hub.setSleeping(true);
    EXPECT_EQ(f.shown(), Activity::sleeping);
    f.hub.setSleeping(false);
    EXPECT_EQ(f.shown(), Activity::napping);
}

TEST(CharacterStateHub, SocialTakesFireTheirNamedTakeAndHoldPeekingDuringSleep)
{
    struct Case {
        SocialTake take;
        std::string name;
        double hold;
    };
    const Case cases[] = {
        { SocialTake::longAbsence(72), "happyWake", 3.0 },
        { SocialTake::longAbsence(167.9), "happyWake", 3.0 },
        { SocialTake::longAbsence(168), "bigHappyWake", 3.0 },
        { SocialTake::longAbsence(500), "bigHappyWake", 3.0 },
        { SocialTake::wakeWave(), "wave", 2.5 },
        { SocialTake::meetingEnd(), "sigh", 2.5 },
    };
    for (const auto& c : cases) {
        HubFixture f;
        f.hub.setSleeping(true);
        f.hub.playSocial(c.take);
        EXPECT_EQ(f.receiver->firedTriggers, std::vector<CharacterTrigger> { CharacterTrigger::take(c.name) })
            << c.name;
        EXPECT_EQ(f.hub.socialUntil(), f.now.addingSeconds(c.hold));
        EXPECT_EQ(f.shown(), Activity::peeking) << c.name;

        f.advance(c.hold - 0.001);
        f.hub.refresh();
        EXPECT_EQ(f.shown(), Activity::peeking) << c.name;
        f.advance(0.001);
        f.hub.refresh();
        EXPECT_EQ(f.shown(), Activity::sleeping) << c.name;
        EXPECT_EQ(f.hub.socialUntil(), std::nullopt);
    }
}

TEST(CharacterStateHub, SocialTakesDoNothingDuringWorkOrACall)
{
    {
        HubFixture f;
        const CharacterState processing(Activity::processing, Mood::neutral, 0, 0.1);
        f.hub.render(processing);
        f.hub.playSocial(SocialTake::wakeWave());
        f.hub.stretch();
        EXPECT_TRUE(f.receiver->firedTriggers.empty());
        EXPECT_EQ(f.hub.socialUntil(), std::nullopt);
        EXPECT_EQ(f.receiver->states, std::vector<CharacterState> { processing });
    }
    {
        HubFixture f;
        f.hub.setCallActive(true);
        const auto statesBefore = f.receiver->states;
        f.hub.playSocial(SocialTake::meetingEnd());
        f.hub.stretch();
        EXPECT_TRUE(f.receiver->firedTriggers.empty());
        EXPECT_EQ(f.hub.socialUntil(), std::nullopt);
        EXPECT_EQ(f.receiver->states, statesBefore);
    }
}

TEST(CharacterStateHub, ASocialTakeWhileMutedOnlyHoldsPeekingForAfterTheRelease)
{
    HubFixture f;
    f.hub.setSleeping(true);
    f.hub.setMuted(true);
    const auto statesBefore = f.receiver->states;
    f.hub.playSocial(SocialTake::longAbsence(200));
    EXPECT_TRUE(f.receiver->firedTriggers.empty());
    EXPECT_EQ(f.receiver->states, statesBefore);
    EXPECT_EQ(f.hub.socialUntil(), f.now.addingSeconds(3.0));

    f.advance(1);
    f.hub.setMuted(false);
    EXPECT_EQ(f.shown(), Activity::peeking);
    f.advance(2);
    f.hub.refresh();
    EXPECT_EQ(f.shown(), Activity::sleeping);
}

TEST(CharacterStateHub, StretchFiresOnlyWhileRestingAndChangesNoState)
{
    HubFixture f;
    f.hub.setIdleRung(IdleRung::soft);
    const auto statesBefore = f.receiver->states;
    f.hub.stretch();
    EXPECT_EQ(f.receiver->firedTriggers, std::vector<CharacterTrigger> { CharacterTrigger::take("stretch") });
    EXPECT_EQ(f.hub.socialUntil(), std::nullopt);
    EXPECT_EQ(f.receiver->states, statesBefore);
}

TEST(CharacterStateHub, AttachRendersTheCurrentStateOnlyOnceSomethingWasForwarded)
{
    HubFixture f;
    auto early = std::make_shared<RecordingCharacterRenderer>();
    f.hub.attach(early);
    EXPECT_TRUE(early->states.empty());

    f.hub.setCallActive(true);
    auto late = std::make_shared<RecordingCharacterRenderer>();
    f.hub.attach(late);
    const auto recording = withActivity(initial, Activity::recording);
    EXPECT_EQ(late->states, std::vector<CharacterState> { recording });
    EXPECT_EQ(early->states, std::vector<CharacterState> { recording });
    EXPECT_EQ(f.hub.downstreams().size(), 3u);

    f.hub.fire(CharacterTrigger::poke());
    EXPECT_EQ(late->firedTriggers.size(), 1u);
    EXPECT_EQ(early->firedTriggers.size(), 1u);
}

TEST(CharacterStateHub, RefusesAMissingClockOrReceiver)
{
    EXPECT_THROW(CharacterStateHub({}, {}), std::invalid_argument);
    EXPECT_THROW(CharacterStateHub({ nullptr }, [] { return Date(); }), std::invalid_argument);
    CharacterStateHub hub({}, [] { return Date(); });
    EXPECT_THROW(hub.attach(nullptr), std::invalid_argument);
}

TEST(ClaimSourceAndIdleRung, RoundTripTheirRawTexts)
{
    const std::pair<ClaimSource, const char*> sources[] = {
        { ClaimSource::dictation, "dictation" },
        { ClaimSource::call, "call" },
        { ClaimSource::mute, "mute" },
        { ClaimSource::social, "social" },
        { ClaimSource::sleepSchedule, "sleepSchedule" },
        { ClaimSource::idle, "idle" },
    };
    for (const auto& [source, text] : sources) {
        EXPECT_EQ(toString(source), text);
        EXPECT_EQ(claimSourceFromString(text), source);
    }
    EXPECT_EQ(claimSourceFromString("sleep"), std::nullopt);
    EXPECT_EQ(toString(IdleRung::soft), "soft");
    EXPECT_EQ(fromString<IdleRung>("nap"), IdleRung::nap);
    EXPECT_EQ(idleRungFromString("Nap"), std::nullopt);
    EXPECT_EQ(SocialTake::longAbsence(80), SocialTake::longAbsence(80));
    EXPECT_NE(SocialTake::longAbsence(80), SocialTake::longAbsence(80.5));
    EXPECT_NE(SocialTake::wakeWave(), SocialTake::meetingEnd());
}
