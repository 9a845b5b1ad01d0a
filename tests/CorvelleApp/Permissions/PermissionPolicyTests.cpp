#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "AppCore/FakePermissions.h"
#include "CorvelleApp/Desktop/CalendarConsent.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "CorvelleApp/Permissions/PointOfUsePermission.h"
#include "CorvelleApp/Accounts/SignedInSurfaces.h"
#include "CorvelleApp/Accounts/SurfaceSwitch.h"
#include "Support/Executor.h"
#include "Support/Log.h"

namespace {

using namespace CorvelleApp;
using Kind = AppCore::Permissions::Kind;
using State = AppCore::Permissions::State;

// A requester whose microphone ask waits until the test lets it answer.
class SlowMicrophone final : public PermissionRequester {
public:
    bool mic() override
    {
        asked.set_value();
        answer.get_future().wait();
        return true;
    }
    bool screen() override { return false; }
    bool accessibility() override { return true; }
    bool calendar() override { return false; }

    std::promise<void> asked;
    std::promise<void> answer;
};

TEST(PermissionAsk, NamesEachAskByItsRawString)
{
    for (const auto ask :
        { PermissionAsk::mic, PermissionAsk::screen, PermissionAsk::accessibility, PermissionAsk::calendar }) {
        EXPECT_EQ(permissionAskFromString(toString(ask)), ask);
    }
    EXPECT_EQ(toString(PermissionAsk::calendar), "calendar");
    EXPECT_EQ(permissionAskFromString("microphone"), std::nullopt);
}

TEST(PermissionRecorder, RecordsTheAsksInCallOrderWhenTheInnerRequesterAnswersOutOfOrder)
{
    auto inner = std::make_shared<SlowMicrophone>();
    PermissionRecorder recorder(inner);
    auto microphone = std::async(std::launch::async, [&recorder] { return recorder.mic(); });
    inner->asked.get_future().wait();
    EXPECT_FALSE(recorder.screen());
    EXPECT_TRUE(recorder.accessibility());
    inner->answer.set_value();
    EXPECT_TRUE(microphone.get());
    EXPECT_FALSE(recorder.calendar());
    EXPECT_EQ(recorder.asks(),
        (std::vector<PermissionAsk> {
            PermissionAsk::mic, PermissionAsk::screen, PermissionAsk::accessibility, PermissionAsk::calendar }));
}

TEST(SystemPermissionRequester, AsksTheDesktopForEachKindAndAnswersFalseWithoutACalendar)
{
    auto permissions = std::make_shared<AppCore::FakePermissions>();
    permissions->set(Kind::microphone, State::notDetermined);
    permissions->set(Kind::screen, State::denied);
    permissions->grantOnRequest = true;
    auto requester = SystemPermissionRequester::forDesktop(permissions, nullptr);
    EXPECT_TRUE(requester->mic());
    EXPECT_TRUE(requester->screen());
    EXPECT_TRUE(requester->accessibility());
    EXPECT_FALSE(requester->calendar());
    EXPECT_EQ(permissions->requestCount(Kind::microphone), 1);
    EXPECT_EQ(permissions->requestCount(Kind::screen), 1);
    EXPECT_EQ(permissions->requestCount(Kind::accessibility), 1);
    EXPECT_TRUE(SystemPermissionRequester::forDesktop(permissions, [] { return true; })->calendar());
}

TEST(PointOfUsePermission, AsksThroughTheRequesterOncePerLaunch)
{
    auto permissions = std::make_shared<AppCore::FakePermissions>();
    permissions->set(Kind::microphone, State::notDetermined);
    permissions->set(Kind::accessibility, State::denied);
    auto recorder = std::make_shared<PermissionRecorder>(SystemPermissionRequester::forDesktop(permissions, nullptr));
    PointOfUsePermission policy(
        permissions, std::make_shared<PermissionAskLatch>(), std::make_shared<Support::InlineExecutor>(),
        [](const std::string&, const std::string&) {}, recorder);
    for (int take = 0; take < 2; ++take) {
        EXPECT_FALSE(policy.ensureMicrophonePermission());
        policy.ensureAccessibilityPermission();
    }
    EXPECT_EQ(recorder->asks(), (std::vector<PermissionAsk> { PermissionAsk::mic, PermissionAsk::accessibility }));
    EXPECT_EQ(permissions->requestCount(Kind::microphone), 1);
}

TEST(CalendarConsent, StartsOneAskAndAnswersFalseAfterwardsEvenWhileItIsPending)
{
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    CalendarConsent consent(
        [answered] {
            answered.wait();
            return true;
        },
        std::make_shared<Support::ThreadPoolExecutor>());
    EXPECT_TRUE(consent.requestOnce());
    EXPECT_FALSE(consent.requestOnce());
    EXPECT_EQ(consent.lastGrant(), std::nullopt);
    answer.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!consent.lastGrant() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(consent.lastGrant(), true);
    EXPECT_FALSE(consent.requestOnce());
}

TEST(OnboardingHostPolicy, OpensTheHubFirstOnlyWhenItIsNotVisible)
{
    using Step = OnboardingHostPolicy::Step;
    EXPECT_EQ(OnboardingHostPolicy::steps(true), std::vector<Step> { Step::present });
    EXPECT_EQ(OnboardingHostPolicy::steps(false), (std::vector<Step> { Step::showHub, Step::present }));
}

// Seams that write what they are asked into one journal.
struct Surfaces {
    Surfaces()
    {
        const auto note = [this](const char* what) { return [this, what] { calls.push_back(what); }; };
        surfaces = std::make_unique<SignedInSurfaces>(SignedInSurfaces::Seams {
            .showGhost =
                [this] {
                    calls.push_back("showGhost");
                    return ghostShows;
                },
            .hideGhost = note("hideGhost"),
            .startDictationHotkey = note("startDictationHotkey"),
            .stopDictationHotkey = note("stopDictationHotkey"),
            .startCallRadar = note("startCallRadar"),
            .stopCallRadar = note("stopCallRadar"),
            .registerZibboHotkey = note("registerZibboHotkey"),
            .unregisterZibboHotkey = note("unregisterZibboHotkey"),
            .startPresence = note("startPresence"),
            .stopPresence = note("stopPresence"),
            .startMetrics = note("startMetrics"),
            .stopMetrics = note("stopMetrics"),
            .startUpdateCheck = note("startUpdateCheck"),
            .stopUpdateCheck = note("stopUpdateCheck"),
        });
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    bool ghostShows = true;
    std::vector<std::string> calls;
    std::unique_ptr<SignedInSurfaces> surfaces;
};

TEST(SignedInSurfaces, ArmsInOrderOnceAndARefusingGhostIsTheOnlyOneRetried)
{
    Surfaces fixture;
    fixture.ghostShows = false;
    EXPECT_FALSE(fixture.surfaces->arm());
    EXPECT_EQ(fixture.take(),
        (std::vector<std::string> { "showGhost", "startDictationHotkey", "startCallRadar", "registerZibboHotkey",
            "startPresence", "startMetrics", "startUpdateCheck" }));
    EXPECT_EQ(fixture.surfaces->live().size(), 6u);

    fixture.ghostShows = true;
    Support::Log::Capture log;
    EXPECT_TRUE(fixture.surfaces->armAndLog());
    EXPECT_TRUE(log.contains("Corvelle signed-in surfaces arm: complete=Y live=7 held=N"));
    EXPECT_EQ(fixture.take(), std::vector<std::string> { "showGhost" });
    EXPECT_TRUE(fixture.surfaces->arm());
    EXPECT_TRUE(fixture.take().empty());
}

TEST(SignedInSurfaces, DisarmsOnlyWhatIsLiveWithTheGhostLastAndTwiceStopsNothing)
{
    Surfaces fixture;
    fixture.ghostShows = false;
    fixture.surfaces->arm();
    fixture.take();
    fixture.surfaces->disarm();
    const std::vector<std::string> stops { "stopDictationHotkey", "stopCallRadar", "unregisterZibboHotkey",
        "stopPresence", "stopMetrics", "stopUpdateCheck" };
    EXPECT_EQ(fixture.take(), stops);

    fixture.ghostShows = true;
    fixture.surfaces->arm();
    fixture.take();
    fixture.surfaces->disarm();
    auto withGhost = stops;
    withGhost.push_back("hideGhost");
    EXPECT_EQ(fixture.take(), withGhost);
    fixture.surfaces->disarm();
    EXPECT_TRUE(fixture.take().empty());
    EXPECT_TRUE(fixture.surfaces->live().empty());
}

TEST(AwaitWithTimeout, ANegativeTimeoutWaitsNoTimeAndAnswersWhetherTheOperationHadFinished)
{
    Support::ThreadPoolExecutor pool;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(awaitWithTimeout([released] { released.wait(); }, -1, pool));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));

    Support::InlineExecutor inlineExecutor;
    bool ran = false;
    EXPECT_TRUE(awaitWithTimeout([&ran] { ran = true; }, -1, inlineExecutor));
    EXPECT_TRUE(ran);

    // A timed-out operation goes on and finishes later.
    std::atomic<bool> finished = false;
    EXPECT_FALSE(awaitWithTimeout(
        [released, &finished] {
            released.wait();
            finished = true;
        },
        0.01, pool));
    release.set_value();
    EXPECT_TRUE(awaitWithTimeout([] {}, 10, pool));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
}

} // namespace
