// The application's side of the library sync, presence and metrics, on the accounts area's fakes:
// the real sync client, heartbeat and reporter over the real transport against the local fake
// backend, a SQLite library in a scratch folder, a recorded push timer and a manual sleeper.

#include <algorithm>

#include <gtest/gtest.h>

#include "CorvelleApp/AccountsFixture.h"
#include "CorvelleApp/Sync/SyncArea.h"
#include "LibrarySync/DictationMetricsReporter.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/PresenceHeartbeat.h"
#include "Support/Sleeper.h"

namespace {

using namespace AccountsAreaTesting;
using CorvelleApp::SyncArea;

struct SyncAreaFixture : ::testing::Test {
    TestSupport::ScratchFolder libraryFolder { "sync-area" };
    std::shared_ptr<Store::SQLiteStore> library
        = std::make_shared<Store::SQLiteStore>((libraryFolder / "library.sqlite").string());
    // What setting the previous account's library aside does (nothing by default).
    std::function<void(const std::filesystem::path&)> resetLibrary;
    AccountsFixture accounts { library, [this](const std::filesystem::path& copy) {
                                  if (resetLibrary) {
                                      resetLibrary(copy);
                                  }
                              } };
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualSleeper> sleeper = std::make_shared<Support::ManualSleeper>(clock);
    int timersArmed = 0;
    int timersStopped = 0;
    std::function<void()> tick;
    std::shared_ptr<SyncArea> sync = SyncArea::create({
        .config = accounts.area->config(),
        .authClient = accounts.area->authClient(),
        .store = library,
        .http = accounts.curl->transport(),
        .appVersion = "9.9",
        .hostName = "Test Desk",
        .repeatEvery = [this](double seconds, std::function<void()> work) -> std::function<void()> {
            EXPECT_EQ(seconds, 60);
            ++timersArmed;
            tick = std::move(work);
            return [this] { ++timersStopped; };
        },
        .executor = accounts.executor,
        .mainQueue = accounts.mainQueue,
        .sleeper = sleeper,
    });

    void SetUp() override
    {
        const auto weak = std::weak_ptr<SyncArea>(sync);
        accounts.area->setSyncHooks({
            .signedIn = [weak] { weak.lock()->signedIn(); },
            .signedOut = [weak] { weak.lock()->signedOut(); },
            .becameActive = [weak](bool signedIn) { weak.lock()->becameActive(signedIn); },
            .scopeReset = [weak] { weak.lock()->accountScopeReset(); },
            .beforeSignOut = [weak] { weak.lock()->settleBeforeSignOut(); },
        });
    }
    ~SyncAreaFixture() override
    {
        sync->stopPresence();
        sync->metrics()->stop();
    }

    TestPeers::FakeRestTables& tables() { return accounts.backend.tables(); }
    // Launches signed in and waits for the sign-in's catch-up to be queued.
    void signInAtLaunch(const std::string& email)
    {
        accounts.storeSession(accounts.sessionFor(email));
        accounts.launch();
        ASSERT_TRUE(accounts.until([&] { return timersArmed == 1; }));
    }
    // Waits for the cycles already queued (the cursor read runs after them).
    void drainCycles() { sync->librarySync()->currentCursors(); }
};

TEST_F(SyncAreaFixture, SigningInRunsTheCatchUpAndArmsOnePushTimerThatSigningOutStops)
{
    library->saveRecording([] {
        AppCore::Recording recording;
        recording.id = "r1";
        recording.transcript = "hello";
        recording.createdAt = recording.updatedAt = Support::Date::now();
        return recording;
    }());
    signInAtLaunch("ada@example.com");
    drainCycles();
    const auto user = *accounts.backend.userID("ada@example.com");
    EXPECT_EQ(tables().rows("library_recordings", user).size(), 1u);
    EXPECT_EQ(timersArmed, 1);
    // After the sign-in's full cycle, a reconciliation read the pages of ids and change times.
    const auto requests = tables().requests("library_recordings");
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
        return Support::Url::parse("http://127.0.0.1" + request.target)->queryValue("select")
            == std::optional<std::string>("id,updated_at,deleted");
    }));

    sync->signedIn();
    EXPECT_EQ(timersArmed, 1) << "a second sign-in adds no timer";

    library->saveRecording([] {
        AppCore::Recording recording;
        recording.id = "r2";
        recording.transcript = "again";
        recording.createdAt = recording.updatedAt = Support::Date::now().addingSeconds(1);
        return recording;
    }());
    ASSERT_TRUE(tick);
    tick();
    drainCycles();
    EXPECT_EQ(tables().rows("library_recordings", user).size(), 2u);

    accounts.area->signOut();
    ASSERT_TRUE(accounts.until([&] { return !accounts.area->model()->isSignedIn(); }));
    EXPECT_EQ(timersStopped, 1);
    EXPECT_FALSE(sync->isPushTimerArmed());
}

// The previous account's library could not be set aside: whatever asks for a cycle, none of its
// rows goes to the account signed in now, and nothing of that account comes into it; once a
// later sign-in has set it aside, the sync runs on the empty library.
TEST_F(SyncAreaFixture, ALibraryStillThePreviousAccountsIsNeitherPushedNorPulled)
{
    library->saveRecording([] {
        AppCore::Recording recording;
        recording.id = "r1";
        recording.transcript = "the previous account's words";
        recording.createdAt = recording.updatedAt = Support::Date::now();
        return recording;
    }());
    library->setSetting("the-previous-account", "account.cache.owner");
    library->setSetting("5D3C8B2E-0000-4000-8000-00000000000A", "device.id");
    bool copyFails = true;
    resetLibrary = [&](const std::filesystem::path& copy) {
        if (copyFails) {
            throw std::runtime_error("No space left on device");
        }
        library->resetAccountScope(copy);
    };
    const auto ada = accounts.sessionFor("ada@example.com");
    accounts.storeSession(ada);
    accounts.launch();
    ASSERT_TRUE(accounts.until([&] { return accounts.area->isLibraryHeld(); }));
    accounts.settle();
    EXPECT_EQ(timersArmed, 0) << "the sign-in's cycles started";

    // Every way a cycle starts: the sign-in's, the push timer's, an activation's, a sign-out's.
    sync->signedIn();
    sync->pushNow();
    accounts.area->refreshOnActivation();
    sync->settleBeforeSignOut();
    sync->presence()->beat();
    drainCycles();
    // Nor is the computer reported under the previous account's device id.
    EXPECT_TRUE(tables().devices().empty());
    EXPECT_TRUE(tables().requests("library_recordings").empty());
    EXPECT_TRUE(tables().rows("library_recordings", ada.userID).empty());
    EXPECT_EQ(tables().count("GET", "library_folders"), 0u);
    EXPECT_EQ(library->allRecordings().size(), 1u);

    // Set aside at the next sign-in: the sync runs, with nothing of the previous account.
    copyFails = false;
    accounts.area->model()->markSignedOut();
    accounts.area->model()->markSignedIn(ada.email);
    ASSERT_TRUE(accounts.until(
        [&] { return !accounts.area->isLibraryHeld() && library->setting("account.cache.owner") == ada.userID; }));
    accounts.settle();
    drainCycles();
    EXPECT_TRUE(accounts.log.contains("Corvelle account-scope path=invalidated"));
    EXPECT_GT(tables().count("GET", "library_folders"), 0u);
    EXPECT_TRUE(tables().rows("library_recordings", ada.userID).empty());
    EXPECT_TRUE(library->allRecordings().empty());
    sync->presence()->beat();
    EXPECT_EQ(tables().devices().size(), 1u);
}

TEST_F(SyncAreaFixture, SignOutPostsTheLastTimingsWithTheLeavingUsersToken)
{
    signInAtLaunch("ada@example.com");
    drainCycles();
    sync->recordLatency(420, "verbatim", "stream");
    accounts.area->signOut();
    ASSERT_TRUE(accounts.until([&] { return !accounts.area->model()->isSignedIn(); }));
    const auto metrics = tables().metrics();
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0]["user_id"], *accounts.backend.userID("ada@example.com"));
    EXPECT_EQ(metrics[0]["latency_ms"], 420);

    // Signed out, a sample waits for nobody: it is dropped when the next phase change comes.
    sync->recordLatency(100, "enhanced", "socket");
    sync->signedOut();
    EXPECT_EQ(sync->metrics()->pendingCount(), 0u);
}

TEST_F(SyncAreaFixture, ActivationPullsAlwaysAndBeatsOnlyWhileSignedIn)
{
    sync->becameActive(false);
    drainCycles();
    EXPECT_EQ(tables().count("GET", "library_folders"), 0u) << "no token, no request";

    signInAtLaunch("ada@example.com");
    drainCycles();
    const auto pulls = tables().count("GET", "library_folders");
    accounts.area->refreshOnActivation();
    drainCycles();
    EXPECT_EQ(tables().count("GET", "library_folders"), pulls + 1);
    ASSERT_TRUE(waitFor([&] { return tables().devices().size() == 1; }));
    const auto device = tables().devices()[0];
    EXPECT_EQ(device["platform"], "linux");
    EXPECT_EQ(device["name"], "Test Desk");
    EXPECT_EQ(device["app_version"], "9.9");
    EXPECT_EQ(library->setting("device.id"), device["id"].get<std::string>());
}

TEST_F(SyncAreaFixture, ThePresenceAndMetricsSwitchesStartTheirLoopsAndMetricsStopIsAFlush)
{
    signInAtLaunch("ada@example.com");
    sync->startPresence();
    sync->startMetrics();
    sleeper->waitForSleepers(2);
    EXPECT_TRUE(sync->presence()->isRunning());
    EXPECT_EQ(sleeper->requestedDurations().size(), 2u);

    sync->recordLatency(10, "verbatim", "x");
    sync->flushMetrics();
    EXPECT_EQ(tables().metrics().size(), 1u);
    EXPECT_TRUE(sync->metrics()->isRunning()) << "the loop keeps running";
    sync->stopPresence();
    EXPECT_FALSE(sync->presence()->isRunning());
}

TEST_F(SyncAreaFixture, TheQuitFlushWaitsAtMostItsBound)
{
    signInAtLaunch("ada@example.com");
    drainCycles();
    sync->recordLatency(10, "verbatim", "x");
    tables().delayReplies(std::chrono::seconds(4));
    const auto began = std::chrono::steady_clock::now();
    sync->flushForQuit(std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    tables().delayReplies(std::chrono::milliseconds(0));
}

} // namespace
