#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Onboarding/OnboardingModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace OnboardingModelTesting {

using CorvelleUI::OnboardingModel;
using CorvelleUI::OnboardingScript;
using Kind = OnboardingModel::PermissionKind;
using State = OnboardingModel::PermissionState;
using Step = OnboardingModel::Step;
using UseCase = OnboardingModel::UseCase;

// Spawned work waits until the test runs it, so a request can be watched while it is under way.
class OnboardingHeldExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    bool runNext()
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return false;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        std::stop_source source;
        work(source.get_token());
        return true;
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

// The model over held work, with every action counted (and the calls' order written down).
struct Tour {
    explicit Tour(UseCase useCase = UseCase::dictation)
    {
        OnboardingModel::Actions actions;
        actions.requestMic = [this] {
            ++micAsks;
            return micAnswer;
        };
        actions.requestScreen = [this] {
            ++screenAsks;
            return screenAnswer;
        };
        actions.requestAccessibility = [this] {
            ++accessibilityAsks;
            return accessibilityAnswer;
        };
        actions.startDictationDemo = [this] { calls.push_back("start"); };
        actions.stopDictationDemo = [this] { calls.push_back("stop"); };
        actions.celebrate = [this] { calls.push_back("celebrate"); };
        actions.setGhostName = [this](const std::string& name) { calls.push_back("name " + name); };
        actions.plantFirstCallMission = [this] {
            calls.push_back("plant at " + std::to_string(model->cursor()) + (model->isComplete() ? " complete" : ""));
        };
        actions.markDone = [this] { ++markDones; };
        model = OnboardingModel::create(useCase, std::move(actions), { executor, mainQueue, "right Alt" });
    }
    // Held work keeps the model alive: whatever a case left is run at its end.
    ~Tour() { settle(); }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;
    // Runs every held piece of work and lands its answers.
    void settle()
    {
        while (executor->runNext()) {
        }
        mainQueue->drain();
    }
    void goTo(Step step)
    {
        while (model->current() != step) {
            model->advance(true);
        }
    }

    std::shared_ptr<OnboardingHeldExecutor> executor = std::make_shared<OnboardingHeldExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    bool micAnswer = true;
    bool screenAnswer = true;
    bool accessibilityAnswer = true;
    int micAsks = 0;
    int screenAsks = 0;
    int accessibilityAsks = 0;
    int markDones = 0;
    std::vector<std::string> calls;
    std::shared_ptr<OnboardingModel> model;
};

TEST(OnboardingModel, TheUseCaseChoosesTheOrderOfTheSteps)
{
    const std::vector<Step> dictationOrder { Step::materialize, Step::permissions, Step::partyTrick, Step::naming,
        Step::firstCall };
    const std::vector<Step> callsOrder { Step::materialize, Step::permissions, Step::firstCall, Step::naming,
        Step::partyTrick };
    const struct {
        UseCase useCase;
        std::vector<Step> sequence;
    } cases[] { { UseCase::dictation, dictationOrder }, { UseCase::both, dictationOrder },
        { UseCase::calls, callsOrder } };
    for (const auto& item : cases) {
        Tour tour(item.useCase);
        EXPECT_EQ(tour.model->sequence(), item.sequence) << OnboardingScript::toString(item.useCase);
    }
}

TEST(OnboardingScript, RawValuesRoundTripAndUnknownOnesGiveNothing)
{
    for (const auto step : OnboardingScript::allSteps) {
        EXPECT_EQ(OnboardingScript::stepFromString(OnboardingScript::toString(step)), step);
    }
    for (const auto kind : OnboardingScript::allPermissionKinds) {
        EXPECT_EQ(OnboardingScript::permissionKindFromString(OnboardingScript::toString(kind)), kind);
    }
    EXPECT_EQ(OnboardingScript::useCaseFromString("calls"), UseCase::calls);
    EXPECT_EQ(OnboardingScript::useCaseFromString("Calls"), std::nullopt);
    EXPECT_EQ(OnboardingScript::stepFromString("party_trick"), std::nullopt);
    EXPECT_EQ(OnboardingScript::permissionKindFromString(""), std::nullopt);
    EXPECT_EQ(OnboardingScript::toString(Step::partyTrick), "partyTrick");
    EXPECT_EQ(OnboardingScript::toString(Step::firstCall), "firstCall");
}

TEST(OnboardingModel, ANewModelStandsOnItsFirstStepWithNothingAnswered)
{
    Tour tour;
    const auto& model = *tour.model;
    EXPECT_EQ(model.current(), Step::materialize);
    EXPECT_TRUE(model.isFirst());
    EXPECT_FALSE(model.isLast());
    EXPECT_DOUBLE_EQ(model.progress(), 0.2);
    EXPECT_EQ(model.access()->permissions().size(), 3U);
    for (const auto kind : OnboardingScript::allPermissionKinds) {
        EXPECT_EQ(model.access()->state(kind), State::pending);
    }
    EXPECT_FALSE(model.access()->allAnswered());
    EXPECT_EQ(model.access()->grantedCount(), 0);
    EXPECT_EQ(model.namingReply(), std::nullopt);
    EXPECT_EQ(model.qmlNamingReply(), QString());
    EXPECT_FALSE(model.isComplete());
    EXPECT_EQ(model.access()->requestingName(), QString());
}

TEST(OnboardingModel, FiveAdvancesCompleteTheTourAndMarkItDoneOnce)
{
    Tour tour;
    QSignalSpy completed(tour.model.get(), &OnboardingModel::isCompleteChanged);
    for (int i = 0; i < 4; ++i) {
        tour.model->advance(true);
    }
    EXPECT_TRUE(tour.model->isLast());
    EXPECT_FALSE(tour.model->isComplete());
    tour.model->advance(true);
    // Complete before marking done has even started.
    EXPECT_TRUE(tour.model->isComplete());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(tour.markDones, 0);
    tour.settle();
    EXPECT_EQ(tour.markDones, 1);
    EXPECT_EQ(tour.model->cursor(), 4);
    EXPECT_DOUBLE_EQ(tour.model->progress(), 1.0);
    tour.model->advance(true);
    tour.model->skip();
    tour.model->finish();
    tour.settle();
    EXPECT_EQ(tour.markDones, 1);
    EXPECT_EQ(tour.model->cursor(), 4);
    EXPECT_EQ(completed.count(), 1);
}

TEST(OnboardingModel, AFinishArrivingWhileMarkingDoneWaitsDoesNothing)
{
    Tour tour;
    tour.model->skip();
    ASSERT_EQ(tour.executor->pending(), 1U);
    tour.model->finish();
    tour.model->advance(true);
    EXPECT_EQ(tour.executor->pending(), 1U);
    tour.settle();
    EXPECT_EQ(tour.markDones, 1);
    EXPECT_EQ(tour.model->cursor(), 0);
}

TEST(OnboardingModel, TheFirstCallStepPlantsItsMissionOnceBeforeMovingOn)
{
    {
        // Third in the calls tour: planted before the cursor leaves it.
        Tour tour(UseCase::calls);
        tour.goTo(Step::firstCall);
        tour.model->advance(true);
        EXPECT_TRUE(tour.model->didPlantMission());
        EXPECT_EQ(tour.calls, std::vector<std::string> { "plant at 2" });
        EXPECT_EQ(tour.model->current(), Step::naming);
    }
    {
        // Last in the dictation tour: planted before the tour completes.
        Tour tour(UseCase::dictation);
        tour.goTo(Step::firstCall);
        tour.model->advance(true);
        EXPECT_EQ(tour.calls, std::vector<std::string> { "plant at 4" });
        EXPECT_TRUE(tour.model->isComplete());
        tour.model->advance(true);
        EXPECT_EQ(tour.calls.size(), 1U);
    }
    {
        // Passing it without accepting plants nothing.
        Tour tour(UseCase::calls);
        tour.goTo(Step::firstCall);
        tour.model->advance(false);
        EXPECT_FALSE(tour.model->didPlantMission());
        EXPECT_TRUE(tour.calls.empty());
    }
}

TEST(OnboardingModel, SkippingTheFirstStepCompletesWithoutMovingOrPlanting)
{
    Tour tour;
    tour.model->skip();
    tour.settle();
    EXPECT_TRUE(tour.model->isComplete());
    EXPECT_EQ(tour.model->cursor(), 0);
    EXPECT_FALSE(tour.model->didPlantMission());
    EXPECT_EQ(tour.markDones, 1);
    tour.model->skip();
    tour.settle();
    EXPECT_EQ(tour.markDones, 1);
    EXPECT_TRUE(tour.calls.empty());
}

TEST(OnboardingModel, AGrantedRequestHopsAndIsNotAskedAgain)
{
    Tour tour;
    QSignalSpy hops(tour.model->access(), &CorvelleUI::OnboardingPermissions::hopCountChanged);
    tour.model->access()->request(QStringLiteral("mic"));
    EXPECT_EQ(tour.model->access()->requesting(), Kind::mic);
    EXPECT_EQ(tour.model->access()->requestingName(), QStringLiteral("mic"));
    EXPECT_EQ(tour.model->access()->state(Kind::mic), State::pending);
    tour.settle();
    EXPECT_EQ(tour.micAsks, 1);
    EXPECT_EQ(tour.model->access()->requesting(), std::nullopt);
    EXPECT_EQ(tour.model->access()->state(Kind::mic), State::granted);
    EXPECT_EQ(tour.model->access()->hopCount(), 1);
    EXPECT_EQ(hops.count(), 1);
    EXPECT_EQ(tour.model->access()->grantedCount(), 1);
    tour.model->access()->request(Kind::mic);
    tour.settle();
    EXPECT_EQ(tour.micAsks, 1);
    EXPECT_EQ(tour.model->access()->hopCount(), 1);
}

TEST(OnboardingModel, ARefusedRequestIsRecordedAndMayBeAskedAgain)
{
    Tour tour;
    tour.screenAnswer = false;
    tour.model->access()->request(Kind::screen);
    tour.settle();
    EXPECT_EQ(tour.model->access()->state(Kind::screen), State::denied);
    EXPECT_EQ(tour.model->access()->permissionMap().value(QStringLiteral("screen")).toString(), QStringLiteral("denied"));
    EXPECT_EQ(tour.model->access()->hopCount(), 0);
    tour.screenAnswer = true;
    tour.model->access()->request(Kind::screen);
    tour.settle();
    EXPECT_EQ(tour.screenAsks, 2);
    EXPECT_EQ(tour.model->access()->state(Kind::screen), State::granted);
    EXPECT_EQ(tour.model->access()->hopCount(), 1);
}

TEST(OnboardingModel, ARequestWhileAnotherWaitsIsDroppedNotQueued)
{
    Tour tour;
    tour.model->access()->request(Kind::mic);
    tour.model->access()->request(Kind::accessibility);
    tour.model->access()->request(QStringLiteral("screen"));
    EXPECT_EQ(tour.executor->pending(), 1U);
    tour.settle();
    EXPECT_EQ(tour.micAsks, 1);
    EXPECT_EQ(tour.accessibilityAsks, 0);
    EXPECT_EQ(tour.screenAsks, 0);
    EXPECT_EQ(tour.model->access()->state(Kind::accessibility), State::pending);
    EXPECT_EQ(tour.model->access()->state(Kind::screen), State::pending);
    tour.model->access()->request(QStringLiteral("nonsense"));
    EXPECT_EQ(tour.executor->pending(), 0U);
}

TEST(OnboardingModel, EveryKindAnsweredMakesAllAnswered)
{
    Tour tour;
    tour.accessibilityAnswer = false;
    for (const auto kind : OnboardingScript::allPermissionKinds) {
        EXPECT_FALSE(tour.model->access()->allAnswered());
        tour.model->access()->request(kind);
        tour.settle();
    }
    EXPECT_TRUE(tour.model->access()->allAnswered());
    EXPECT_EQ(tour.model->access()->grantedCount(), 2);
    EXPECT_EQ(tour.model->access()->hopCount(), 2);
}

TEST(OnboardingModel, AnAnswerLandingAfterTheModelIsGoneChangesNothing)
{
    auto tour = std::make_unique<Tour>();
    auto executor = tour->executor;
    auto mainQueue = tour->mainQueue;
    std::weak_ptr<OnboardingModel> weak = tour->model;
    tour->model->access()->request(Kind::mic);
    tour->model.reset();
    // The request under way keeps the model alive until its answer has landed.
    EXPECT_FALSE(weak.expired());
    while (executor->runNext()) {
    }
    mainQueue->drain();
    EXPECT_TRUE(weak.expired());
}

TEST(OnboardingModel, TheDemonstrationTakesTextOnlyWhileListening)
{
    Tour tour;
    tour.goTo(Step::partyTrick);
    tour.model->updateDemo("early");
    EXPECT_EQ(tour.model->demoText(), "");
    tour.model->startDemo();
    EXPECT_TRUE(tour.model->isDemoListening());
    EXPECT_FALSE(tour.model->demoFinalized());
    tour.model->updateDemo("hello");
    tour.model->updateDemo("hello there");
    EXPECT_EQ(tour.model->demoText(), "hello there");
    tour.model->endDemo();
    EXPECT_FALSE(tour.model->isDemoListening());
    EXPECT_TRUE(tour.model->demoFinalized());
    EXPECT_EQ(tour.calls, (std::vector<std::string> { "start", "stop", "celebrate" }));
    tour.model->updateDemo("late");
    EXPECT_EQ(tour.model->demoText(), "hello there");
    // Ending again while not listening celebrates nothing.
    tour.model->endDemo();
    EXPECT_EQ(tour.calls.size(), 3U);
}

TEST(OnboardingModel, ANewHoldAfterTheFinalTextStartsAfresh)
{
    Tour tour;
    tour.goTo(Step::partyTrick);
    tour.model->startDemo();
    tour.model->updateDemo("first");
    tour.model->endDemo();
    tour.model->startDemo();
    EXPECT_TRUE(tour.model->isDemoListening());
    EXPECT_FALSE(tour.model->demoFinalized());
    EXPECT_EQ(tour.model->demoText(), "");
    // A second press while listening starts nothing more.
    tour.model->startDemo();
    EXPECT_EQ(std::count(tour.calls.begin(), tour.calls.end(), "start"), 2);
}

TEST(OnboardingModel, ADemonstrationThatHeardNothingIsNotCelebrated)
{
    for (const std::string heard : { "", "   \n" }) {
        Tour tour;
        tour.goTo(Step::partyTrick);
        tour.model->startDemo();
        tour.model->updateDemo(heard);
        tour.model->endDemo();
        EXPECT_FALSE(tour.model->isDemoListening());
        EXPECT_FALSE(tour.model->demoFinalized()) << '"' << heard << '"';
        EXPECT_EQ(tour.calls, (std::vector<std::string> { "start", "stop" }));
    }
}

TEST(OnboardingModel, TheDemonstrationStartsOnlyOnItsOwnStep)
{
    for (const auto step : { Step::materialize, Step::permissions, Step::naming, Step::firstCall }) {
        Tour tour;
        tour.goTo(step);
        tour.model->startDemo();
        EXPECT_FALSE(tour.model->isDemoListening()) << OnboardingScript::toString(step);
        EXPECT_EQ(std::count(tour.calls.begin(), tour.calls.end(), "start"), 0);
    }
}

TEST(OnboardingModel, FinishingDuringAHoldStopsTheRecordingWithoutCelebrating)
{
    Tour tour(UseCase::calls);
    tour.goTo(Step::partyTrick); // last in this tour
    tour.model->startDemo();
    tour.model->updateDemo("words");
    tour.model->skip();
    EXPECT_TRUE(tour.model->isComplete());
    EXPECT_FALSE(tour.model->isDemoListening());
    EXPECT_FALSE(tour.model->demoFinalized());
    EXPECT_EQ(tour.calls.back(), "stop");
    EXPECT_EQ(std::count(tour.calls.begin(), tour.calls.end(), "celebrate"), 0);
    // The button's release after the tour is over does nothing more.
    tour.model->endDemo();
    EXPECT_EQ(std::count(tour.calls.begin(), tour.calls.end(), "stop"), 1);
    tour.settle();
    EXPECT_EQ(tour.markDones, 1);
}

TEST(OnboardingModel, ANameIsKeptTrimmedOnlyWhenItIsValid)
{
    Tour tour;
    QSignalSpy named(tour.model.get(), &OnboardingModel::committedNameChanged);
    const struct {
        std::string typed;
        bool accepted;
    } rejected[] { { "   ", false }, { "", false }, { std::string(25, 'a'), false } };
    for (const auto& item : rejected) {
        tour.model->commitName(item.typed);
        EXPECT_FALSE(tour.model->hasCommittedName()) << item.typed;
    }
    EXPECT_TRUE(tour.calls.empty());
    EXPECT_EQ(named.count(), 0);
    tour.model->commitName(QStringLiteral("  Momo \n"));
    EXPECT_EQ(tour.model->committedName(), "Momo");
    EXPECT_EQ(tour.model->namingReply(), "\u2026Momo. I love it.");
    EXPECT_EQ(tour.calls, std::vector<std::string> { "name Momo" });
    // A later accepted name replaces it and names the companion again.
    tour.model->commitName(std::string("Nova"));
    EXPECT_EQ(tour.model->qmlCommittedName(), QStringLiteral("Nova"));
    EXPECT_EQ(tour.calls.back(), "name Nova");
    EXPECT_EQ(named.count(), 2);
}

TEST(OnboardingModel, TheTextsUseThisDesktopsWords)
{
    Tour tour;
    EXPECT_EQ(tour.model->partyTrickPromptText(), QStringLiteral("Hold right Alt. Say anything. Watch."));
    EXPECT_EQ(OnboardingScript::partyTrickPromptFor(""), "Hold right Super. Say anything. Watch.");
    EXPECT_EQ(std::string(OnboardingScript::greetingTail),
        "I live on your desktop now. Let me show you around \u2014 3 minutes, tops.");
    EXPECT_EQ(OnboardingScript::permissionTitle(Kind::accessibility), "Accessibility");
    EXPECT_EQ(OnboardingScript::permissionReason(Kind::accessibility),
        "So I can type your words right where your cursor is.");
    EXPECT_EQ(OnboardingScript::permissionDenied(Kind::accessibility),
        "No accessibility yet \u2014 I'll still type for you, a little slower.");
    EXPECT_EQ(OnboardingScript::permissionDenied(Kind::mic),
        "No mic yet \u2014 check it in Sound Settings whenever you like.");
    EXPECT_EQ(tour.model->access()->titleOf(QStringLiteral("screen")), QStringLiteral("System audio"));
    EXPECT_EQ(OnboardingScript::placeholderNames(),
        (std::vector<std::string> { "Zib", "Boo", "Nova", "Pixel", "Momo" }));
}

} // namespace OnboardingModelTesting

#include "CorvelleUI/Onboarding/OnboardingPresenter.h"

namespace OnboardingModelTesting {

using CorvelleUI::OnboardingPresenter;

// Delays held until the test fires them.
struct HeldDelays {
    OnboardingPresenter::Delay delay()
    {
        return [this](double seconds, std::function<void()> action) {
            waits.push_back(seconds);
            actions.push_back(std::move(action));
        };
    }
    void fireAll()
    {
        auto pending = std::move(actions);
        actions.clear();
        for (auto& action : pending) {
            action();
        }
    }
    std::vector<double> waits;
    std::vector<std::function<void()>> actions;
};

TEST(OnboardingPresenter, DismissKeepsTheTourUntilTheDelayHasPassed)
{
    HeldDelays delays;
    Tour tour;
    OnboardingPresenter presenter(delays.delay());
    QSignalSpy changes(&presenter, &OnboardingPresenter::modelChanged);
    presenter.setModel(tour.model);
    EXPECT_EQ(presenter.qmlModel(), tour.model.get());
    presenter.dismiss(0.7);
    EXPECT_EQ(delays.waits, std::vector<double> { 0.7 });
    EXPECT_EQ(presenter.model(), tour.model);
    delays.fireAll();
    EXPECT_EQ(presenter.qmlModel(), nullptr);
    EXPECT_EQ(changes.count(), 2);
}

TEST(OnboardingPresenter, ALateDismissalLeavesANewerTourAndAGonePresenterAlone)
{
    HeldDelays delays;
    Tour first;
    Tour second;
    {
        OnboardingPresenter presenter(delays.delay());
        presenter.setModel(first.model);
        presenter.dismiss(0.7);
        presenter.setModel(second.model);
        delays.fireAll();
        EXPECT_EQ(presenter.model(), second.model);
        presenter.dismiss(0.7);
    }
    // The presenter is gone when its dismissal comes due.
    delays.fireAll();
    // (Under the sanitizers a dismissal that reached the gone presenter fails here.)
}

} // namespace OnboardingModelTesting
