// The accounts area on fakes: the auth client over the real transport against the local fake
// backend, the session in memory, recording surfaces, a recorded confirmation question, timers
// on a manual clock and a main queue drained by the test.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "AccountKit/TokenResponse.h"
#include "CorvelleApp/AccountsFixture.h"
#include "AppCore/Recording.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/SignedInSurfaces.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/MemorySecretStore.h"
#include "Support/SecretStore.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleApp::AccountsArea;
using CorvelleApp::DeepLinkRoute;
using CorvelleApp::SignedInSurfaces;
using CorvelleUI::AccountAuthOutcome;

using namespace AccountsAreaTesting;

const std::vector<std::string> allStarts { "showGhost", "startDictationHotkey", "startCallRadar", "registerZibboHotkey",
    "startPresence", "startMetrics", "startUpdateCheck" };

TEST(AccountsArea, ASignedOutLaunchArmsNothingAndASignInArmsEverySurfaceOnce)
{
    AccountsFixture fixture;
    fixture.launch();
    EXPECT_TRUE(fixture.calls.empty());
    EXPECT_FALSE(fixture.log.contains("Corvelle signed-in surfaces arm"));
    EXPECT_EQ(fixture.menu.back(), std::nullopt);

    fixture.area->model()->setEmailDraft("ada@example.com");
    fixture.area->model()->setPasswordDraft("correct horse");
    fixture.backend.addUser("ada@example.com", "correct horse");
    fixture.area->model()->signIn();
    ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->isSignedIn(); }));
    fixture.settle();
    EXPECT_EQ(fixture.calls, allStarts);
    EXPECT_TRUE(fixture.log.contains("Corvelle signed-in surfaces arm: complete=Y live=7 held=N"));
    EXPECT_EQ(fixture.menu.back(), "ada@example.com");

    // The same phase again, and an arm while fully armed, start nothing and log nothing.
    fixture.area->model()->markSignedIn("ada@example.com");
    fixture.area->armSignedInSurfaces();
    EXPECT_EQ(fixture.calls.size(), 7u);
    EXPECT_EQ(fixture.log.count("Corvelle signed-in surfaces arm"), 1u);
}

TEST(AccountsArea, AGhostThatCannotBeShownIsArmedAgainOnActivationOrAScreenChange)
{
    for (const bool byActivation : { true, false }) {
        AccountsFixture fixture;
        fixture.storeSession(fixture.sessionFor("ada@example.com"));
        fixture.ghostShows = false;
        fixture.launch();
        EXPECT_TRUE(fixture.log.contains("Corvelle signed-in surfaces arm: complete=N live=6 held=N"));
        fixture.calls.clear();
        fixture.ghostShows = true;
        byActivation ? fixture.area->refreshOnActivation() : fixture.area->reArmIfPartial();
        EXPECT_EQ(fixture.calls, std::vector<std::string> { "showGhost" });
        EXPECT_TRUE(fixture.log.contains("Corvelle signed-in surfaces arm: complete=Y live=7 held=N"));
    }
}

TEST(AccountsArea, SigningOutDisarmsInOrderOnlyOnceTheLaunchHasCompleted)
{
    AccountsFixture early;
    early.storeSession(early.sessionFor("ada@example.com"));
    early.area->launch(early.stored());
    early.area->model()->markSignedOut();
    EXPECT_TRUE(early.calls.empty());
    EXPECT_FALSE(early.log.contains("disarmed"));
    early.area->finishLaunch();
    EXPECT_TRUE(early.calls.empty()) << "signed out by the end of the launch: nothing arms";

    AccountsFixture fixture;
    fixture.storeSession(fixture.sessionFor("ada@example.com"));
    fixture.launch();
    fixture.calls.clear();
    fixture.area->signOut();
    ASSERT_TRUE(fixture.until([&] { return !fixture.area->model()->isSignedIn(); }));
    EXPECT_EQ(fixture.calls,
        (std::vector<std::string> { "stopDictationHotkey", "stopCallRadar", "unregisterZibboHotkey", "stopPresence",
            "stopMetrics", "stopUpdateCheck", "hideGhost" }));
    EXPECT_TRUE(
        fixture.log.contains("Corvelle signed-in surfaces disarmed: ghost hidden + hotkeys stopped + radar stopped"));
    EXPECT_EQ(fixture.stored(), std::nullopt);
    EXPECT_EQ(fixture.backend.logouts().size(), 1u);
}

TEST(AccountsArea, ValidatingAtLaunchKeepsAnOfflineUserAndSignsOutAClearedOne)
{
    AccountsFixture offline;
    const auto session = offline.sessionFor("ada@example.com");
    offline.storeSession(session);
    offline.backend.stop();
    offline.launch();
    offline.settle();
    EXPECT_TRUE(offline.area->model()->isSignedIn());
    EXPECT_EQ(offline.area->model()->signedInEmail(), "ada@example.com");

    AccountsFixture cleared;
    cleared.storeSession(cleared.sessionFor("ada@example.com"));
    cleared.area->launch(cleared.stored());
    cleared.area->authClient()->clearSession();
    cleared.area->finishLaunch();
    ASSERT_TRUE(cleared.until([&] { return !cleared.area->model()->isSignedIn(); }));
    EXPECT_TRUE(cleared.log.contains("Corvelle launch-validate outcome=signed-out reason=session-cleared"));
}

TEST(AccountsArea, TheAccountActionsGiveTheUsersTexts)
{
    AccountsFixture fixture;
    fixture.launch();
    fixture.backend.addUser("ada@example.com", "correct horse");
    const auto actions = fixture.area->model();
    struct Case {
        std::function<void()> act;
        std::optional<std::string> error;
        std::optional<std::string> notice;
    };
    fixture.backend.setConfirmationRequired(true);
    const std::vector<Case> cases {
        { [&] {
             actions->setEmailDraft("ada@example.com");
             actions->setPasswordDraft("wrong");
             actions->signIn();
         },
            "Wrong email or password.", std::nullopt },
        { [&] {
             actions->setEmailDraft("new@example.com");
             actions->setPasswordDraft("a long password");
             actions->createAccount();
         },
            std::nullopt, "We sent a confirmation link to new@example.com. Confirm it, then sign in." },
        { [&] {
             fixture.backend.failNext(1, 500, R"({"msg":"database on fire"})");
             actions->setEmailDraft("ada@example.com");
             actions->sendPasswordReset();
         },
            "Something went wrong — please try again.", std::nullopt },
    };
    for (const auto& c : cases) {
        c.act();
        ASSERT_TRUE(fixture.until([&] { return !actions->isBusy(); }));
        EXPECT_EQ(actions->errorMessage(), c.error);
        EXPECT_EQ(actions->notice(), c.notice);
    }
}

TEST(AccountsArea, TheSessionExpiredNoticeShowsOnceAnHourAndOnlyBesideTheGhost)
{
    AccountsFixture fixture;
    fixture.launch();
    fixture.ghostOnScreen = false;
    fixture.area->showSessionExpiredNudge();
    EXPECT_EQ(fixture.nudges, 0);
    fixture.ghostOnScreen = true;
    fixture.area->showSessionExpiredNudge();
    EXPECT_EQ(fixture.nudges, 1) << "a hidden ghost did not start the hour";
    fixture.now = fixture.now.addingSeconds(3599);
    fixture.area->showSessionExpiredNudge();
    EXPECT_EQ(fixture.nudges, 1);
    fixture.now = fixture.now.addingSeconds(1);
    fixture.area->showSessionExpiredNudge();
    EXPECT_EQ(fixture.nudges, 2);

    // A token asked for after the backend refused the session: the notice comes through the
    // main queue.
    auto expiring = fixture.sessionFor("ada@example.com");
    expiring.expiresAt = Support::Date::now().addingSeconds(30);
    fixture.storeSession(expiring);
    fixture.backend.failNext(2, 400, R"({"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token"})");
    fixture.now = fixture.now.addingSeconds(3600);
    auto provider = fixture.area->refreshingAccessTokenProvider();
    EXPECT_EQ(provider(), std::nullopt);
    ASSERT_TRUE(fixture.until([&] { return fixture.nudges == 3; }));
}

// The hand-off links, as the desktop hands them over.
TEST(AccountsArea, AHandoffSignsInWithoutAQuestionOnlyForAStateItIssuedOrTheSameUser)
{
    // A page this program opened brings its state back, and nobody is signed in.
    AccountsFixture held;
    held.launch();
    held.area->createAccountOnWebsite();
    ASSERT_EQ(held.opened.size(), 1u);
    std::optional<std::string> state;
    for (const auto& item : held.opened[0].queryItems()) {
        if (item.name == "state") {
            state = item.value;
        }
    }
    ASSERT_TRUE(state && state->size() == 43) << held.opened[0].string();
    EXPECT_EQ(held.opened[0].string().rfind("https://corvelle.example/start?state=", 0), 0u);
    held.handoff("ada@example.com", *state);
    ASSERT_TRUE(held.until([&] { return held.area->model()->isSignedIn(); }));
    EXPECT_TRUE(held.confirmation->asked.empty());
    EXPECT_EQ(held.stored()->email, "ada@example.com");

    // The same state again is used up: the second link asks.
    held.area->model()->markSignedOut();
    held.area->authClient()->clearSession();
    held.handoff("ada@example.com", *state);
    ASSERT_TRUE(held.until([&] { return held.area->isAskingToConfirm(); }));

    // The user already signed in: the session is replaced, nobody is asked or signed out.
    AccountsFixture same;
    const auto first = same.sessionFor("ada@example.com");
    same.storeSession(first);
    same.launch();
    same.handoff("ada@example.com");
    ASSERT_TRUE(same.until([&] { return same.stored() && same.stored()->accessToken != first.accessToken; }));
    EXPECT_TRUE(same.confirmation->asked.empty());
    EXPECT_TRUE(same.area->model()->isSignedIn());
    EXPECT_TRUE(same.backend.logouts().empty());
}

TEST(AccountsArea, AHandoffWithoutAHeldStateAsksAndStoresNothingUntilTheUserSaysSignIn)
{
    enum class Answer { signIn, notNow, timeout };
    for (const auto answer : { Answer::signIn, Answer::notNow, Answer::timeout }) {
        AccountsFixture fixture;
        fixture.launch();
        fixture.handoff("ada@example.com", "a-state-this-program-never-issued");
        ASSERT_TRUE(fixture.until([&] { return fixture.area->isAskingToConfirm(); }));
        ASSERT_EQ(fixture.confirmation->asked.size(), 1u);
        EXPECT_EQ(fixture.confirmation->asked[0].email, "ada@example.com");
        EXPECT_EQ(fixture.confirmation->asked[0].signedOutEmail, std::nullopt);
        EXPECT_EQ(fixture.stored(), std::nullopt) << "nothing is stored while the question waits";
        EXPECT_TRUE(fixture.calls.empty());

        switch (answer) {
        case Answer::signIn:
            fixture.confirmation->answer(true);
            ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->isSignedIn(); }));
            EXPECT_EQ(fixture.stored()->email, "ada@example.com");
            EXPECT_TRUE(fixture.backend.logouts().empty());
            EXPECT_EQ(fixture.calls, allStarts);
            break;
        case Answer::notNow:
            fixture.confirmation->answer(false);
            break;
        case Answer::timeout:
            fixture.timers->advance(AccountsArea::confirmationSeconds - 1);
            EXPECT_TRUE(fixture.area->isAskingToConfirm());
            fixture.timers->advance(1);
            EXPECT_EQ(fixture.confirmation->dismissals, 1);
            break;
        }
        if (answer != Answer::signIn) {
            ASSERT_TRUE(fixture.until([&] { return fixture.backend.logouts().size() == 1; }));
            EXPECT_FALSE(fixture.area->isAskingToConfirm());
            EXPECT_EQ(fixture.stored(), std::nullopt);
            EXPECT_FALSE(fixture.area->model()->isSignedIn());
            EXPECT_TRUE(fixture.calls.empty()) << "a link nobody confirmed arms nothing";
            EXPECT_TRUE(fixture.log.contains("voxlet deep-link path=handoff status=declined"));
        }
    }
}

TEST(AccountsArea, AHandoffForAnotherUserNamesBothAndSignsThePreviousOneOutOnlyWhenConfirmed)
{
    AccountsFixture fixture;
    const auto previous = fixture.sessionFor("bob@example.com");
    fixture.storeSession(previous);
    fixture.launch();
    fixture.handoff("ada@example.com");
    ASSERT_TRUE(fixture.until([&] { return fixture.area->isAskingToConfirm(); }));
    EXPECT_EQ(fixture.confirmation->asked.at(0).signedOutEmail, "bob@example.com");
    EXPECT_EQ(fixture.stored(), previous);

    // A second link while the first waits replaces it: the first pending session is logged out.
    fixture.handoff("carol@example.com");
    ASSERT_TRUE(fixture.until([&] { return fixture.confirmation->asked.size() == 2; }));
    ASSERT_TRUE(fixture.until([&] { return fixture.backend.logouts().size() == 1; }));
    EXPECT_TRUE(fixture.backend.isRevoked(fixture.backend.logouts()[0])) << "the replaced link's session";
    EXPECT_EQ(fixture.confirmation->asked[1].email, "carol@example.com");

    fixture.calls.clear();
    fixture.confirmation->answer(true);
    ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->signedInEmail() == "carol@example.com"; }));
    EXPECT_EQ(fixture.stored()->email, "carol@example.com");
    EXPECT_TRUE(fixture.backend.isRevoked(previous.accessToken));
    // The previous user's road out ran before the new one's in, which waited for the new
    // user's empty library.
    ASSERT_TRUE(fixture.until([&] { return fixture.calls.size() == 14; }));
    EXPECT_TRUE(fixture.log.contains("Corvelle account-scope path=invalidated"));
    EXPECT_EQ(fixture.calls.front(), "stopDictationHotkey");
    EXPECT_EQ(fixture.calls.back(), "startUpdateCheck");
}

TEST(AccountsArea, AForeignLinkOpenedWhileNobodyLooksLeavesTheComputerSignedOut)
{
    AccountsFixture fixture;
    fixture.launch();
    // A web page opens a link for an account of its choosing; nobody answers.
    fixture.area->handleURLEvent(
        DeepLinkRoute::parse("voxlet://signin?th=" + fixture.backend.issueHandoffToken("mallory@example.com")));
    ASSERT_TRUE(fixture.until([&] { return fixture.area->isAskingToConfirm(); }));
    fixture.timers->advance(AccountsArea::confirmationSeconds);
    ASSERT_TRUE(fixture.until([&] { return fixture.backend.logouts().size() == 1; }));
    EXPECT_FALSE(fixture.area->model()->isSignedIn());
    EXPECT_EQ(fixture.stored(), std::nullopt);
    EXPECT_EQ(fixture.settings->setting("account.cache.owner"), std::nullopt) << "the library was not adopted";
    EXPECT_TRUE(fixture.calls.empty());
}

TEST(AccountsArea, AFailedHandoffLogsOnlyItsStatusWord)
{
    AccountsFixture fixture;
    fixture.launch();
    fixture.area->handleURLEvent(DeepLinkRoute::Handoff { "not-a-token-the-backend-issued" });
    ASSERT_TRUE(fixture.until([&] { return fixture.log.contains("voxlet deep-link path=handoff status="); }));
    EXPECT_TRUE(fixture.log.contains("voxlet deep-link path=handoff status=rejected"));
    EXPECT_FALSE(fixture.log.contains("not-a-token-the-backend-issued"));
    EXPECT_FALSE(fixture.area->isAskingToConfirm());
}

// The browser stand-in: fetches the authorize address from the fake, without following its
// redirect, and hands the "voxlet://auth-callback" address it leads to back to the program.
std::optional<std::string> browse(Support::CurlHttpTransport& curl, const Support::Url& url)
{
    Support::HttpRequest request;
    request.url = url;
    const auto reply = curl.transport()(request, {});
    return reply.status == 302 ? reply.headers.value("Location") : std::nullopt;
}

TEST(AccountsArea, GoogleSignInCompletesThroughTheBrowserAndTheCallback)
{
    AccountsFixture fixture;
    fixture.launch();
    fixture.backend.setGoogleUser("gina@example.com");
    fixture.area->signInWithGoogle();
    ASSERT_TRUE(fixture.until([&] { return fixture.area->isWaitingForOAuthCallback(); }));
    ASSERT_EQ(fixture.opened.size(), 1u);
    EXPECT_TRUE(fixture.area->model()->isGoogleSigningIn());
    const auto callback = browse(*fixture.curl, fixture.opened[0]);
    ASSERT_TRUE(callback && callback->rfind("voxlet://auth-callback?code=", 0) == 0) << callback.value_or("");
    fixture.area->handleURLEvent(DeepLinkRoute::parse(*callback));
    ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->isSignedIn(); }));
    EXPECT_EQ(fixture.area->model()->signedInEmail(), "gina@example.com");
    EXPECT_EQ(fixture.stored()->email, "gina@example.com");
    EXPECT_FALSE(fixture.area->model()->isGoogleSigningIn());
    // The same callback again finds nothing waiting.
    fixture.area->handleURLEvent(DeepLinkRoute::parse(*callback));
    fixture.settle();
    EXPECT_EQ(fixture.backend.count("/auth/v1/token"), 1u);
}

TEST(AccountsArea, GoogleSignInEndsIncompleteOnTimeoutReplacementOrAnErrorCallback)
{
    enum class Ending { timeout, replaced, errorCallback };
    for (const auto ending : { Ending::timeout, Ending::replaced, Ending::errorCallback }) {
        // Declared first: a sign-in still waiting when the fixture goes ends into it.
        std::vector<AccountAuthOutcome> outcomes;
        AccountsFixture fixture;
        fixture.launch();
        fixture.area->startGoogleSignIn([&](AccountAuthOutcome outcome) { outcomes.push_back(outcome); });
        ASSERT_TRUE(fixture.until([&] { return fixture.area->isWaitingForOAuthCallback(); }));
        switch (ending) {
        case Ending::timeout:
            fixture.timers->advance(AccountsArea::oauthCallbackValiditySeconds - 1);
            fixture.settle();
            EXPECT_TRUE(outcomes.empty());
            fixture.timers->advance(1);
            break;
        case Ending::replaced:
            fixture.area->startGoogleSignIn([&](AccountAuthOutcome outcome) { outcomes.push_back(outcome); });
            break;
        case Ending::errorCallback:
            fixture.area->handleURLEvent(
                DeepLinkRoute::parse("voxlet://auth-callback?error=access_denied&error_description=no"));
            break;
        }
        ASSERT_TRUE(fixture.until([&] { return !outcomes.empty(); }));
        EXPECT_EQ(outcomes[0], AccountAuthOutcome::failed("Google sign-in didn't complete."));
        EXPECT_EQ(fixture.stored(), std::nullopt);
        if (ending == Ending::replaced) {
            EXPECT_TRUE(fixture.area->isWaitingForOAuthCallback()) << "the newest sign-in waits on";
        }
    }
}

TEST(AccountsArea, ACallbackWithNothingWaitingIsDroppedSilently)
{
    AccountsFixture fixture;
    fixture.launch();
    const auto before = fixture.log.lines().size();
    fixture.area->handleURLEvent(DeepLinkRoute::parse("voxlet://auth-callback?code=stray"));
    fixture.settle();
    EXPECT_EQ(fixture.log.lines().size(), before);
    EXPECT_EQ(fixture.backend.count("/auth/v1/token"), 0u);
}

// The scope of the library: the first account adopts it, the same account keeps it, another
// account gets an empty one after a copy of the old.
TEST(AccountsArea, AnotherUserGetsAnEmptyLibraryAfterACopyOfThePreviousOne)
{
    TestSupport::ScratchFolder data("scope");
    const auto database = data.path() / "corvelle.sqlite";
    auto sqlite = std::make_shared<Store::SQLiteStore>(database.string());
    AppCore::Recording recording;
    recording.id = "7A0F4A34-1A8B-4F3C-9B11-2C3D4E5F6A7B";
    recording.transcript = "previous user's words";
    recording.createdAt = Support::Date::now();
    sqlite->saveRecording(recording);
    sqlite->setSetting("{}", "library.sync.cursors");
    sqlite->setSetting("5D3C8B2E-0000-4000-8000-000000000000", "device.id");
    sqlite->setSetting("done", "onboarding.done");

    std::atomic<bool> release { false };
    std::atomic<int> resets { 0 };
    AccountsFixture fixture(sqlite, [&](const std::filesystem::path& copy) {
        ++resets;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite->resetAccountScope(copy);
    });

    // Adopt: the first account on this computer keeps the library.
    auto bob = fixture.sessionFor("bob@example.com");
    fixture.storeSession(bob);
    fixture.launch();
    EXPECT_EQ(sqlite->setting("account.cache.owner"), bob.userID);
    EXPECT_EQ(sqlite->setting("onboarding.done"), std::nullopt);
    EXPECT_EQ(sqlite->allRecordings().size(), 1u);
    EXPECT_FALSE(fixture.log.contains("Corvelle account-scope path=invalidated"));
    EXPECT_EQ(resets, 0);

    // The same user again changes nothing.
    fixture.area->invalidateAccountScope(bob.userID);
    EXPECT_EQ(resets, 0);

    // Another user: nothing is armed until the reset has finished.
    fixture.area->model()->markSignedOut();
    fixture.calls.clear();
    const auto ada = fixture.sessionFor("ada@example.com");
    fixture.storeSession(ada);
    fixture.area->model()->markSignedIn(ada.email);
    fixture.settle();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(fixture.calls.empty()) << "armed before the previous user's library was out of the way";
    release = true;
    ASSERT_TRUE(fixture.until([&] { return fixture.calls.size() == 7; }));
    EXPECT_TRUE(fixture.log.contains("Corvelle account-scope path=invalidated"));
    EXPECT_EQ(sqlite->setting("account.cache.owner"), ada.userID);
    EXPECT_TRUE(sqlite->allRecordings().empty());
    EXPECT_EQ(sqlite->setting("library.sync.cursors"), std::nullopt);
    EXPECT_EQ(sqlite->setting("device.id"), std::nullopt);

    const auto copy = AccountsArea::previousAccountCopy(fixture.folder.path() / "Corvelle", bob.userID);
    struct stat info { };
    ASSERT_EQ(::stat(copy.c_str(), &info), 0) << copy;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(copy.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    Store::SQLiteStore kept(copy.string());
    ASSERT_EQ(kept.allRecordings().size(), 1u);
    EXPECT_EQ(kept.allRecordings()[0].transcript, "previous user's words");
    EXPECT_EQ(kept.setting("device.id"), "5D3C8B2E-0000-4000-8000-000000000000");
}

// A switch whose copy of the previous account's library fails keeps that library as it is and
// its own: nothing syncs for the new account, the user is told once, and the next sign-in tries
// the copy again.
TEST(AccountsArea, ASwitchWhoseCopyFailsKeepsThePreviousLibraryAndSyncsNothingUntilTheNextSignIn)
{
    TestSupport::ScratchFolder data("held");
    auto sqlite = std::make_shared<Store::SQLiteStore>((data.path() / "corvelle.sqlite").string());
    AppCore::Recording recording;
    recording.id = "7A0F4A34-1A8B-4F3C-9B11-2C3D4E5F6A7B";
    recording.transcript = "previous user's words";
    recording.createdAt = Support::Date::now();
    sqlite->saveRecording(recording);

    std::atomic<bool> copyFails { true };
    AccountsFixture fixture(sqlite, [&](const std::filesystem::path& copy) {
        if (copyFails) {
            throw std::runtime_error("No space left on device");
        }
        sqlite->resetAccountScope(copy);
    });
    int signedIn = 0;
    int scopeResets = 0;
    fixture.area->setSyncHooks({ .signedIn = [&] { ++signedIn; }, .scopeReset = [&] { ++scopeResets; } });
    const auto bob = fixture.sessionFor("bob@example.com");
    fixture.storeSession(bob);
    fixture.launch();
    ASSERT_TRUE(fixture.until([&] { return signedIn == 1; }));
    EXPECT_EQ(sqlite->setting("account.cache.owner"), bob.userID);

    // Ada signs in: the copy fails.
    fixture.area->model()->markSignedOut();
    fixture.calls.clear();
    const auto ada = fixture.sessionFor("ada@example.com");
    fixture.storeSession(ada);
    fixture.area->model()->markSignedIn(ada.email);
    ASSERT_TRUE(fixture.until([&] { return fixture.calls.size() == 7; })) << "dictation still arms";
    fixture.settle();
    EXPECT_TRUE(fixture.area->isLibraryHeld());
    EXPECT_EQ(signedIn, 1) << "the sync started for the new account";
    EXPECT_EQ(scopeResets, 0);
    EXPECT_EQ(sqlite->setting("account.cache.owner"), bob.userID);
    ASSERT_EQ(sqlite->allRecordings().size(), 1u) << "the library was emptied";
    EXPECT_EQ(fixture.notices,
        (std::vector<std::string> { std::string(AccountsArea::libraryHeldNotice) + " [exclamationmark.icloud]" }));
    EXPECT_EQ(std::string(AccountsArea::libraryHeldNotice),
        "Couldn't set the previous account's library aside — syncing waits until your next sign-in or launch.");
    EXPECT_TRUE(fixture.log.contains("Corvelle account-scope path=copy-failed — the library is kept: No space left"));
    EXPECT_TRUE(fixture.log.contains("Corvelle account-scope path=held"));
    EXPECT_FALSE(fixture.log.contains("Corvelle account-scope path=invalidated"));

    // Becoming active tells nobody again.
    fixture.area->refreshOnActivation();
    fixture.settle();
    EXPECT_EQ(fixture.notices.size(), 1u);

    // The next sign-in tries again; the copy works now, and the sync starts on an empty library.
    copyFails = false;
    fixture.area->model()->markSignedOut();
    fixture.area->model()->markSignedIn(ada.email);
    ASSERT_TRUE(fixture.until([&] { return signedIn == 2; }));
    EXPECT_FALSE(fixture.area->isLibraryHeld());
    EXPECT_EQ(scopeResets, 1);
    EXPECT_EQ(sqlite->setting("account.cache.owner"), ada.userID);
    EXPECT_TRUE(sqlite->allRecordings().empty());
    EXPECT_TRUE(fixture.log.contains("Corvelle account-scope path=invalidated"));
    EXPECT_EQ(fixture.notices.size(), 1u);
    Store::SQLiteStore kept(AccountsArea::previousAccountCopy(fixture.folder.path() / "Corvelle", bob.userID).string());
    ASSERT_EQ(kept.allRecordings().size(), 1u);
    EXPECT_EQ(kept.allRecordings()[0].transcript, "previous user's words");
}

// At launch the copy fails with the ghost not yet shown: the notice waits for it, and the next
// launch tries the copy again.
TEST(AccountsArea, ALaunchWhoseCopyFailsToldOnceTheGhostShowsAndTheNextLaunchTriesAgain)
{
    TestSupport::ScratchFolder data("held-launch");
    const auto database = data.path() / "corvelle.sqlite";
    auto sqlite = std::make_shared<Store::SQLiteStore>(database.string());
    sqlite->setSetting("an-earlier-user", "account.cache.owner");
    AppCore::Recording recording;
    recording.id = "7A0F4A34-1A8B-4F3C-9B11-2C3D4E5F6A7C";
    recording.transcript = "earlier words";
    recording.createdAt = Support::Date::now();
    sqlite->saveRecording(recording);
    {
        int signedIn = 0;
        AccountsFixture fixture(sqlite, [](const std::filesystem::path&) { throw std::runtime_error("read-only"); });
        fixture.area->setSyncHooks({ .signedIn = [&] { ++signedIn; } });
        fixture.ghostOnScreen = false;
        fixture.storeSession(fixture.sessionFor("ada@example.com"));
        fixture.launch();
        ASSERT_TRUE(fixture.until([&] { return fixture.area->isLibraryHeld() && !fixture.area->isResettingScope(); }));
        fixture.settle();
        EXPECT_TRUE(fixture.notices.empty()) << "told beside no ghost";
        fixture.ghostOnScreen = true;
        fixture.area->refreshOnActivation();
        EXPECT_EQ(fixture.notices.size(), 1u);
        EXPECT_EQ(signedIn, 0);
        EXPECT_EQ(sqlite->setting("account.cache.owner"), "an-earlier-user");
        EXPECT_EQ(sqlite->allRecordings().size(), 1u);
    }
    // The next launch.
    int signedIn = 0;
    AccountsFixture fixture(sqlite, [&](const std::filesystem::path& copy) { sqlite->resetAccountScope(copy); });
    fixture.area->setSyncHooks({ .signedIn = [&] { ++signedIn; } });
    const auto ada = fixture.sessionFor("ada@example.com");
    fixture.storeSession(ada);
    fixture.launch();
    ASSERT_TRUE(fixture.until([&] { return signedIn == 1; }));
    EXPECT_FALSE(fixture.area->isLibraryHeld());
    EXPECT_EQ(sqlite->setting("account.cache.owner"), ada.userID);
    EXPECT_TRUE(sqlite->allRecordings().empty());
    EXPECT_TRUE(fixture.notices.empty());
}

// The keyring as the program's session store sees it, noting the thread of every call: each one
// is a D-Bus round trip in the program.
class ThreadNotingSecrets final : public Support::SecretStore {
public:
    std::optional<std::string> read(std::string_view service, std::string_view account) override
    {
        note();
        return secrets_.read(service, account);
    }
    void write(std::string_view service, std::string_view account, std::string_view secret) override
    {
        note();
        secrets_.write(service, account, secret);
    }
    void remove(std::string_view service, std::string_view account) override
    {
        note();
        secrets_.remove(service, account);
    }
    std::size_t callsOn(std::thread::id thread) const
    {
        std::lock_guard guard(lock_);
        return static_cast<std::size_t>(std::count(threads_.begin(), threads_.end(), thread));
    }
    std::size_t calls() const
    {
        std::lock_guard guard(lock_);
        return threads_.size();
    }

private:
    void note()
    {
        std::lock_guard guard(lock_);
        threads_.push_back(std::this_thread::get_id());
    }
    Support::MemorySecretStore secrets_;
    mutable std::mutex lock_;
    std::vector<std::thread::id> threads_;
};

TEST(AccountsArea, NothingItDoesOnTheUIThreadWaitsOnTheKeyring)
{
    auto secrets = std::make_shared<ThreadNotingSecrets>();
    auto keychain = std::make_shared<AccountKit::KeychainSessionStore>(
        secrets, AccountKit::KeychainSessionStore::programService, "tester");
    AccountsFixture fixture(nullptr, nullptr, keychain);
    const auto ui = std::this_thread::get_id();
    // The launch's first read, off the UI thread, as the application makes it.
    std::optional<AccountKit::AuthSession> stored;
    std::thread([&] { stored = fixture.area->readStoredSession(); }).join();
    ASSERT_EQ(secrets->callsOn(ui), 0u);
    fixture.area->launch(stored);
    fixture.area->finishLaunch();

    // Signing in by password, by a hand-off, switching users and signing out.
    fixture.backend.addUser("ada@example.com", "correct horse");
    fixture.area->model()->setEmailDraft("ada@example.com");
    fixture.area->model()->setPasswordDraft("correct horse");
    fixture.area->model()->signIn();
    ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->isSignedIn(); }));
    fixture.handoff("bob@example.com");
    ASSERT_TRUE(fixture.until([&] { return fixture.area->isAskingToConfirm(); }));
    fixture.confirmation->answer(true);
    ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->signedInEmail() == "bob@example.com"; }));
    fixture.area->signOut();
    ASSERT_TRUE(fixture.until([&] { return !fixture.area->model()->isSignedIn(); }));
    fixture.settle();

    EXPECT_GT(secrets->calls(), 2u) << "the keyring was written";
    EXPECT_EQ(secrets->callsOn(ui), 0u) << "a keyring call was made on the UI thread";
}

} // namespace

// A launch while the keyring is locked: signed out for now, nothing armed and no notice; once the
// keyring answers, the session is found without a restart, by the next activation or by the next
// backend client asking for a token, and the user is signed in and armed.
TEST(AccountsArea, ALaunchWhileTheKeyringIsLockedSignsInOnceTheKeyringAnswers)
{
    enum class Notice { activation, refreshingProvider, plainProvider };
    for (const auto notice : { Notice::activation, Notice::refreshingProvider, Notice::plainProvider }) {
        SCOPED_TRACE(notice == Notice::activation      ? "activation"
                : notice == Notice::refreshingProvider ? "refreshing token provider"
                                                       : "plain token provider");
        auto secrets = std::make_shared<Support::MemorySecretStore>();
        auto keychain = std::make_shared<AccountKit::KeychainSessionStore>(
            secrets, AccountKit::KeychainSessionStore::programService, "tester");
        AccountsFixture fixture(nullptr, nullptr, keychain);
        const auto session = fixture.sessionFor("ada@example.com");
        const auto blob = AccountKit::encodeSession(session);
        secrets->write(AccountKit::KeychainSessionStore::programService, "tester", blob);
        secrets->setFailing(true);

        std::optional<AccountKit::AuthSession> stored;
        std::thread([&] { stored = fixture.area->readStoredSession(); }).join();
        EXPECT_EQ(stored, std::nullopt);
        EXPECT_TRUE(fixture.area->isSessionUnread());
        fixture.area->launch(stored);
        fixture.area->finishLaunch();
        const auto provider = notice == Notice::plainProvider ? fixture.area->accessTokenProvider()
                                                              : fixture.area->refreshingAccessTokenProvider();
        std::optional<std::string> token;
        std::thread([&] { token = provider(); }).join();
        EXPECT_EQ(token, std::nullopt);
        fixture.area->refreshOnActivation();
        fixture.settle();
        EXPECT_FALSE(fixture.area->model()->isSignedIn());
        EXPECT_TRUE(fixture.area->isSessionUnread());
        EXPECT_TRUE(fixture.calls.empty());
        EXPECT_EQ(fixture.nudges, 0) << "a locked keyring is not an expired session";

        secrets->setFailing(false);
        if (notice == Notice::activation) {
            fixture.area->refreshOnActivation();
        } else {
            std::thread([&] { token = provider(); }).join();
            EXPECT_EQ(token, session.accessToken);
        }
        ASSERT_TRUE(fixture.until([&] { return fixture.area->model()->isSignedIn(); }));
        fixture.settle();
        EXPECT_EQ(fixture.area->model()->signedInEmail(), "ada@example.com");
        EXPECT_FALSE(fixture.area->isSessionUnread());
        EXPECT_EQ(fixture.calls, allStarts);
        EXPECT_EQ(fixture.menu.back(), "ada@example.com");
        EXPECT_EQ(secrets->read(AccountKit::KeychainSessionStore::programService, "tester"), blob)
            << "the session was written over";
        EXPECT_TRUE(fixture.log.contains("Corvelle session store: keyring read failed"));
        for (const auto& line : fixture.log.lines()) {
            EXPECT_EQ(line.find(session.accessToken), std::string::npos) << line;
            EXPECT_EQ(line.find(session.refreshToken), std::string::npos) << line;
        }
    }
}

// A hand-off link that carries a state this program issued signs in without asking only when it
// is known that nobody is signed in: a session that could not be read may be another user's.
TEST(AccountsArea, AHandoffWithAStateAsksWhileTheStoredSessionCannotBeRead)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    auto keychain = std::make_shared<AccountKit::KeychainSessionStore>(
        secrets, AccountKit::KeychainSessionStore::programService, "tester");
    AccountsFixture fixture(nullptr, nullptr, keychain);
    const auto bob = AccountKit::encodeSession(fixture.sessionFor("bob@example.com"));
    secrets->write(AccountKit::KeychainSessionStore::programService, "tester", bob);
    secrets->setFailing(true);
    std::optional<AccountKit::AuthSession> stored;
    std::thread([&] { stored = fixture.area->readStoredSession(); }).join();
    fixture.area->launch(stored);
    fixture.area->finishLaunch();
    fixture.area->createAccountOnWebsite();
    ASSERT_TRUE(fixture.until([&] { return !fixture.opened.empty(); }));
    const auto state = fixture.opened.back().queryItems();
    const auto held = std::find_if(state.begin(), state.end(), [](const auto& item) { return item.name == "state"; });
    ASSERT_NE(held, state.end());
    ASSERT_TRUE(held->value);

    fixture.handoff("ada@example.com", *held->value);
    ASSERT_TRUE(fixture.until([&] { return fixture.area->isAskingToConfirm(); }));
    fixture.confirmation->answer(false);
    fixture.settle();
    EXPECT_FALSE(fixture.area->model()->isSignedIn());
    secrets->setFailing(false);
    EXPECT_EQ(secrets->read(AccountKit::KeychainSessionStore::programService, "tester"), bob);
}
