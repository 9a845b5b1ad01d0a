// The first-run tour's launch and sign-in checks and its actions, on an in-memory settings store,
// held executor work, a main queue drained by hand and a scripted profile.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleApp/Onboarding/OnboardingArea.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace OnboardingAreaTesting {

using CorvelleApp::OnboardingArea;
using CorvelleApp::OnboardingProfileClient;
using CorvelleApp::PermissionAsk;
using CorvelleUI::OnboardingModel;
using CorvelleUI::OnboardingPresenter;

class OnboardingAreaExecutor final : public Support::Executor {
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
        work(std::stop_source().get_token());
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<Work> queue_;
};

// A backend's profile as the client's transport meets it.
struct ScriptedProfile {
    int fetchStatus = 200;
    std::string fetchBody = R"([{"onboarding_done":false,"qualification":{"use_case":"dictation"}}])";
    int markDoneStatus = 204;
    int fetches = 0;
    int markDones = 0;
};

struct Launch {
    explicit Launch(bool withBackend)
    {
        presenter = std::make_shared<OnboardingPresenter>([this](double seconds, std::function<void()> action) {
            dismissals.push_back(seconds);
            delayed.push_back(std::move(action));
        });
        OnboardingArea::Dependencies dependencies;
        dependencies.settings = settings;
        dependencies.executor = executor;
        dependencies.mainQueue = mainQueue;
        dependencies.presenter = presenter;
        if (withBackend) {
            dependencies.profile = std::make_shared<OnboardingProfileClient>(
                *Support::Url::parse("https://backend.example.com/rest/v1"), "key",
                [] { return std::optional<std::string>("token"); },
                [this](const Support::HttpRequest& request, std::stop_token) {
                    std::lock_guard lock(profileMutex);
                    if (request.url.path().ends_with("/profiles")) {
                        ++profile.fetches;
                        return Support::HttpResponse { .status = profile.fetchStatus, .body = profile.fetchBody };
                    }
                    ++profile.markDones;
                    return Support::HttpResponse { .status = profile.markDoneStatus };
                });
        }
        dependencies.signedInUserID = [this] { return userID; };
        dependencies.hubVisible = [this] { return hubVisible; };
        dependencies.showHub = [this] {
            events.push_back(presenter->model() ? "hub after model" : "hub");
            hubVisible = true;
        };
        dependencies.requestPermission = [this](PermissionAsk ask) {
            std::lock_guard lock(profileMutex);
            asks.push_back(ask);
            return true;
        };
        dependencies.startDemo = [this](std::function<void(const std::string&)> sink) {
            events.push_back("demo start");
            demoSink = std::move(sink);
        };
        dependencies.stopDemo = [this] {
            events.push_back("demo stop");
            demoSink = nullptr;
        };
        dependencies.routeTalkKey = [this](std::function<void()> down, std::function<void()> up) {
            talkDown = std::move(down);
            talkUp = std::move(up);
        };
        dependencies.logEvent = [this](const std::string& name) {
            std::lock_guard lock(profileMutex);
            loggedEvents.push_back(name);
        };
        dependencies.nameGhost = [this](const std::string& name) { events.push_back("name " + name); };
        dependencies.pinMission = [this](const std::string& id) { events.push_back("pin " + id); };
        dependencies.talkKeyName = [] { return std::string("right Alt"); };
        area = OnboardingArea::create(std::move(dependencies));
    }
    void settle()
    {
        do {
            while (executor->runNext()) {
            }
        } while (mainQueue->drain() > 0);
    }
    OnboardingModel* tour() const { return presenter->model().get(); }

    std::shared_ptr<Store::MemoryStore> settings = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<OnboardingAreaExecutor> executor = std::make_shared<OnboardingAreaExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<OnboardingPresenter> presenter;
    std::mutex profileMutex;
    ScriptedProfile profile;
    std::optional<std::string> userID = "user-1";
    bool hubVisible = false;
    std::vector<std::string> events;
    std::vector<PermissionAsk> asks;
    std::vector<std::string> loggedEvents;
    std::function<void(const std::string&)> demoSink;
    std::function<void()> talkDown;
    std::function<void()> talkUp;
    std::vector<double> dismissals;
    std::vector<std::function<void()>> delayed;
    std::shared_ptr<OnboardingArea> area;
};

TEST(OnboardingAreaLocal, ANewLocalProfileGetsTheTourOnceAndFinishingItWritesTheLocalFlag)
{
    Launch launch(false);
    launch.area->runLaunchCheck();
    EXPECT_EQ(launch.tour(), nullptr); // read off the UI thread first
    launch.settle();
    ASSERT_NE(launch.tour(), nullptr);
    EXPECT_EQ(launch.tour()->useCase(), OnboardingModel::UseCase::dictation);
    EXPECT_EQ(launch.tour()->partyTrickPromptText(), QStringLiteral("Hold right Alt. Say anything. Watch."));
    // The hub opened first, then the tour was handed over.
    EXPECT_EQ(launch.events, std::vector<std::string> { "hub" });
    // A second check in the same launch presents nothing new.
    const auto* first = launch.tour();
    launch.area->runLaunchCheck();
    launch.settle();
    EXPECT_EQ(launch.tour(), first);

    launch.tour()->skip();
    launch.settle();
    EXPECT_EQ(launch.settings->setting("onboarding.done.local"), "1");
    EXPECT_EQ(launch.dismissals, std::vector<double> { 0.7 });
    EXPECT_NE(launch.tour(), nullptr); // until the delay has passed
    for (auto& action : launch.delayed) {
        action();
    }
    EXPECT_EQ(launch.tour(), nullptr);
}

TEST(OnboardingAreaLocal, AFinishedLocalTourNeverShowsAgain)
{
    Launch launch(false);
    launch.settings->setSetting("1", "onboarding.done.local");
    launch.area->runLaunchCheck();
    launch.settle();
    EXPECT_EQ(launch.tour(), nullptr);
    EXPECT_TRUE(launch.events.empty());
}

TEST(OnboardingAreaLocal, AVisibleHubIsNotOpenedAgain)
{
    Launch launch(false);
    launch.hubVisible = true;
    launch.area->runLaunchCheck();
    launch.settle();
    EXPECT_NE(launch.tour(), nullptr);
    EXPECT_TRUE(launch.events.empty());
}

TEST(OnboardingAreaActions, TheActionsReachTheirServices)
{
    Launch launch(false);
    launch.area->runLaunchCheck();
    launch.settle();
    auto* tour = launch.tour();
    ASSERT_NE(tour, nullptr);
    tour->advance();
    for (const auto* kind : { "mic", "screen", "accessibility" }) {
        tour->access()->request(QString::fromUtf8(kind));
        launch.settle();
    }
    EXPECT_EQ(launch.asks, (std::vector<PermissionAsk> { PermissionAsk::mic, PermissionAsk::screen,
                               PermissionAsk::accessibility }));
    EXPECT_FALSE(launch.talkDown);
    tour->advance();
    ASSERT_EQ(tour->current(), OnboardingModel::Step::partyTrick);
    // The talk key now runs the demonstration; its partial transcripts reach the tour.
    ASSERT_TRUE(launch.talkDown);
    launch.talkDown();
    ASSERT_TRUE(launch.demoSink);
    launch.demoSink("hello from the mic");
    EXPECT_EQ(tour->demoText(), "hello from the mic");
    launch.talkUp();
    EXPECT_TRUE(tour->demoFinalized());
    EXPECT_FALSE(launch.demoSink);
    launch.settle();
    EXPECT_EQ(launch.loggedEvents, std::vector<std::string> { "ev_onboarding_party_trick" });
    tour->advance();
    // Off the demonstration, the talk key is dictation's again.
    EXPECT_FALSE(launch.talkDown);
    EXPECT_FALSE(launch.talkUp);
    tour->commitName(QStringLiteral(" Momo "));
    tour->advance();
    tour->advance();
    launch.settle();
    EXPECT_EQ(launch.events, (std::vector<std::string> { "hub", "demo start", "demo stop", "name Momo",
                                 "pin m_first_meeting" }));
    EXPECT_TRUE(tour->isComplete());
    EXPECT_EQ(launch.settings->setting("onboarding.done.local"), "1");
}

TEST(OnboardingAreaActions, SkippingDuringAHeldDemonstrationStopsItAndFreesTheTalkKey)
{
    Launch launch(false);
    launch.area->runLaunchCheck();
    launch.settle();
    auto* tour = launch.tour();
    tour->advance();
    tour->advance();
    launch.talkDown();
    tour->skip();
    EXPECT_EQ(launch.events.back(), "demo stop");
    EXPECT_FALSE(launch.talkDown);
    launch.settle();
}

TEST(OnboardingAreaBackend, TheProfilesAnswerDecidesAndItsUseCaseOrdersTheTour)
{
    const struct {
        const char* name;
        std::optional<std::string> localFlag;
        int status;
        std::string body;
        bool shows;
        std::optional<std::string> flagAfter;
    } cases[] {
        { "new user", std::nullopt, 200, R"([{"onboarding_done":false,"qualification":{"use_case":"calls"}}])", true,
            std::nullopt },
        { "another device finished", std::nullopt, 200, R"([{"onboarding_done":true}])", false, "1" },
        { "local flag but profile not done", "1", 200, R"([{"onboarding_done":false}])", true, "1" },
        { "profile unreadable, local flag", "1", 500, "", false, "1" },
        { "profile unreadable, no flag", std::nullopt, 401, "", true, std::nullopt },
        { "empty array", std::nullopt, 200, "[]", true, std::nullopt },
    };
    for (const auto& item : cases) {
        Launch launch(true);
        if (item.localFlag) {
            launch.settings->setSetting(*item.localFlag, "onboarding.done.user-1");
        }
        launch.profile.fetchStatus = item.status;
        launch.profile.fetchBody = item.body;
        launch.area->runLaunchCheck();
        launch.settle();
        EXPECT_EQ(launch.tour() != nullptr, item.shows) << item.name;
        EXPECT_EQ(launch.settings->setting("onboarding.done.user-1"), item.flagAfter) << item.name;
        if (std::string(item.name) == "new user") {
            ASSERT_NE(launch.tour(), nullptr);
            EXPECT_EQ(launch.tour()->sequence()[2], OnboardingModel::Step::firstCall);
        }
    }
}

TEST(OnboardingAreaBackend, GuardsOfTheCheck)
{
    {
        // The user changed while the profile was read.
        Launch launch(true);
        launch.area->runSignedInCheck();
        launch.userID = "user-2";
        launch.settle();
        EXPECT_EQ(launch.tour(), nullptr);
    }
    {
        // A blank user id asks nothing.
        Launch launch(true);
        launch.userID = "  ";
        launch.area->runSignedInCheck();
        launch.settle();
        EXPECT_EQ(launch.profile.fetches, 0);
        EXPECT_EQ(launch.tour(), nullptr);
    }
    {
        // Two checks at once: one fetch, one tour.
        Launch launch(true);
        launch.area->runSignedInCheck();
        launch.area->runSignedInCheck();
        launch.settle();
        EXPECT_EQ(launch.profile.fetches, 1);
        ASSERT_NE(launch.tour(), nullptr);
        // And none while a tour is shown.
        launch.area->runSignedInCheck();
        launch.settle();
        EXPECT_EQ(launch.profile.fetches, 1);
    }
    {
        // Nobody signed in.
        Launch launch(true);
        launch.userID.reset();
        launch.area->runLaunchCheck();
        launch.settle();
        EXPECT_EQ(launch.profile.fetches, 0);
    }
}

TEST(OnboardingAreaBackend, AFailedMarkDoneIsRetriedAtTheNextCheckAndShowsNothing)
{
    Launch launch(true);
    launch.profile.markDoneStatus = 503;
    launch.area->runSignedInCheck();
    launch.settle();
    ASSERT_NE(launch.tour(), nullptr);
    launch.tour()->skip();
    launch.settle();
    EXPECT_EQ(launch.profile.markDones, 1);
    EXPECT_EQ(launch.settings->setting("onboarding.done.user-1"), "1");
    EXPECT_EQ(launch.settings->setting("onboarding.markPending.user-1"), "1");
    for (auto& action : launch.delayed) {
        action();
    }
    ASSERT_EQ(launch.tour(), nullptr);

    // The next check: the profile still says not done, but the call goes again and no tour shows.
    launch.profile.markDoneStatus = 204;
    launch.area->runSignedInCheck();
    launch.settle();
    EXPECT_EQ(launch.tour(), nullptr);
    EXPECT_EQ(launch.profile.markDones, 2);
    EXPECT_EQ(launch.profile.fetches, 1);
    EXPECT_EQ(launch.settings->setting("onboarding.markPending.user-1"), std::nullopt);
}

TEST(OnboardingAreaBackend, AnAcceptedMarkDoneLeavesNoPendingFlag)
{
    Launch launch(true);
    launch.area->runSignedInCheck();
    launch.settle();
    ASSERT_NE(launch.tour(), nullptr);
    launch.tour()->skip();
    launch.settle();
    EXPECT_EQ(launch.profile.markDones, 1);
    EXPECT_EQ(launch.settings->setting("onboarding.markPending.user-1"), std::nullopt);
    EXPECT_EQ(launch.settings->setting("onboarding.done.user-1"), "1");
}

} // namespace OnboardingAreaTesting
