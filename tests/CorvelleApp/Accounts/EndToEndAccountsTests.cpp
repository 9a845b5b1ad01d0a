// The real program on the private desktop and keyring, with "backend.baseURL" pointing at the
// local fake backend, as a new user meets it: signed out, nothing armed; a sign-in link from the
// web site handed over by a second start asks first; "Sign in", pressed where the accessibility
// tree says the button is, signs in and arms the surfaces; the session lands in the keyring and
// in no file.
//
// A take through the backend's functions, with a session stored beforehand, carries the user's
// access token to them and lands in a GTK field.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Platform/SingleInstance.h"
#include "CorvelleApp/ProgramRun.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndAccountsTests {

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;

using TestSupport::commandOutput;

using CorvelleAppTests::picturesIn;
using CorvelleAppTests::savePicture;

const char* const sessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                 "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";
const std::string sessionLookup
    = "secret-tool lookup xdg:schema com.corvelle.Secret service com.corvelle.supabase.session account \"$(id -un)\"";

class EndToEndAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        for (const char* name : { "config/Corvelle", "data", "runtime" }) {
            std::filesystem::create_directories(folder / name);
        }
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        environment = { "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
            "ASAN_OPTIONS=detect_leaks=0", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" };
        // Nobody is signed in on this computer yet.
        std::system(sessionClear);
        backend.start();
        userID = backend.addUser(email, "a long password");
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << nlohmann::json {
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            // The speech service itself is never reached here: nothing listens there.
            { "speech.api.baseURL", "http://127.0.0.1:9/v1" }
        }.dump() << "\n";
    }
    void TearDown() override { std::system(sessionClear); }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    // Where the accessibility tree puts the program's push button of that name, in a window
    // that also holds a button named `beside` when one is given; empty until it shows.
    static std::string buttonCentre(const std::string& name, const std::string& beside = {})
    {
        return commandOutput(std::string("/usr/bin/python3 '") + CORVELLE_FIND_BUTTON + "' Corvelle '" + name + "'"
            + (beside.empty() ? std::string() : " '" + beside + "'"));
    }

    TestSupport::ScratchFolder scratch_ { "e2e-accounts" };
    std::filesystem::path folder;
    std::vector<std::string> environment;
    TestPeers::FakeBackend backend;
    const std::string email = "newcomer@example.com";
    std::string userID;
};

TEST_F(EndToEndAccounts, ALinkFromTheWebSiteSignsInOnlyOnceTheUserPressesSignInAndThenArmsTheTalkKey)
{
    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle missions: engine live")) << log();
    // With a backend, takes go through its functions for the signed-in user, not a key of theirs.
    EXPECT_TRUE(app.waitForLog("Corvelle transport: LIVE (proxy)")) << log();
    // Signed out: the launch ends without arming anything.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(app.logContains("Corvelle talk key armed")) << log();
    EXPECT_FALSE(app.logContains("Corvelle signed-in surfaces arm")) << log();

    const std::string token = backend.issueHandoffToken(email);
    ProgramRun second({ "voxlet://signin?th=" + token }, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");

    // The question appears (its "Sign in" beside "Not now", not the sign-in gate's, which the
    // signed-out launch opened); until it is answered nothing is stored.
    // The button's place is taken once two readings a moment apart agree: the window manager may
    // still be placing the question's window when its button first answers.
    std::string centre;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const std::string before = centre;
            centre = buttonCentre("Sign in", "Not now");
            if (centre.empty() || centre != before) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return false;
            }
            return true;
        },
        std::chrono::seconds(30)))
        << log() << app.stacks();
    EXPECT_FALSE(buttonCentre("Not now").empty());
    EXPECT_EQ(commandOutput(sessionLookup), "");
    EXPECT_FALSE(app.logContains("Corvelle talk key armed"));
    // Signed out, nothing of the channels is asked.
    EXPECT_TRUE(backend.channels().requests().empty());
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    savePicture(std::filesystem::path(pictures != nullptr ? pictures : folder.c_str()) / "handoff-question.png");

    int x = 0;
    int y = 0;
    ASSERT_EQ(std::sscanf(centre.c_str(), "%d %d", &x, &y), 2) << centre;
    ASSERT_EQ(
        std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str()), 0);

    EXPECT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y live=7 held=N"))
        << log() << "the click went to " << centre << "; the button is now at \"" << buttonCentre("Sign in", "Not now") << "\"";
    EXPECT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    EXPECT_TRUE(app.logContains("Corvelle ghost: shown"));

    // The session is in the keyring, for this user, and in no file of the program's.
    const auto blob = commandOutput(sessionLookup);
    ASSERT_FALSE(blob.empty());
    const auto session = nlohmann::json::parse(blob, nullptr, false);
    ASSERT_TRUE(session.is_object()) << "the keyring holds something that is not a session";
    const std::string accessToken = session.value("accessToken", "");
    ASSERT_FALSE(accessToken.empty());
    EXPECT_EQ(backend.subjectOf(accessToken), userID);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(readFile(entry.path()).find(accessToken), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(log().find(token), std::string::npos);
    // Signed in, the hub's channel list loads for this user and no one else.
    for (const auto& request : backend.channels().requests()) {
        EXPECT_EQ(request.headers.value("Authorization"), "Bearer " + accessToken) << request.path;
    }

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

// The desktop's browser, played by a stand-in "xdg-open" first on the PATH: it fetches the
// backend's authorize address, does not follow its redirect, and opens the "voxlet:" address it
// leads to as the desktop would, by starting the program with it.
const char* const browserStandIn = R"(#!/usr/bin/python3
import http.client, os, subprocess, sys, urllib.parse
address = urllib.parse.urlsplit(sys.argv[1])
connection = http.client.HTTPConnection(address.hostname, address.port)
connection.request("GET", address.path + ("?" + address.query if address.query else ""))
location = connection.getresponse().getheader("Location")
if location:
    subprocess.run([os.environ["CORVELLE_EXECUTABLE_UNDER_TEST"], location])
)";

TEST_F(EndToEndAccounts, GoogleSignInThroughTheBrowserEndsSignedIn)
{
    const auto bin = folder / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << browserStandIn;
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string previousPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + previousPath).c_str(), 1);
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    environment.push_back(std::string("CORVELLE_EXECUTABLE_UNDER_TEST=") + CORVELLE_EXECUTABLE);
    backend.setGoogleUser("gina@example.com");
    // A copy with Google set up (a client id; Google's own addresses on this machine, where
    // nothing answers): only then is Google's sign-in offered.
    std::ofstream(folder / "config" / "Corvelle" / "settings.json") << nlohmann::json {
        { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
        { "speech.api.baseURL", "http://127.0.0.1:9/v1" }, { "google.clientID", "corvelle-tests.example" },
        { "google.authorizationEndpoint", "http://127.0.0.1:9/o/oauth2/v2/auth" },
        { "google.tokenEndpoint", "http://127.0.0.1:9/token" }, { "google.revokeEndpoint", "http://127.0.0.1:9/revoke" },
        { "google.userinfoEndpoint", "http://127.0.0.1:9/userinfo" }
    }.dump() << "\n";

    ProgramRun app({ "--mock" }, environment, folder / "corvelle.log");
    ::setenv("PATH", previousPath.c_str(), 1);
    ASSERT_TRUE(app.waitForLog("Corvelle missions: engine live")) << log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The status icon's "Sign in with Google…", through the debug probe.
    EXPECT_EQ(Platform::SingleInstance::handOff(
                  folder / "runtime" / "corvelle" / "instance.socket", { "debug google-signin" }),
        Platform::SingleInstance::HandOff::delivered);

    EXPECT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y live=7 held=N")) << log();
    EXPECT_TRUE(app.logContains("Corvelle talk key armed"));
    const auto session = nlohmann::json::parse(commandOutput(sessionLookup), nullptr, false);
    ASSERT_TRUE(session.is_object()) << log();
    EXPECT_EQ(session.value("email", ""), "gina@example.com");
    EXPECT_EQ(backend.count("/auth/v1/authorize"), 1u);

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

// Signed in at launch as another account than the library's, with the copy of the previous
// account's library impossible (a file where its folder goes): the program says so, keeps that
// library as it is, and nothing of it reaches the backend, nor anything of the account signed in;
// the next launch, with the way clear, sets it aside and syncs the empty library.
TEST_F(EndToEndAccounts, ASwitchWhoseCopyFailsSendsNothingOfThePreviousLibraryAndTheNextLaunchSetsItAside)
{
    const auto data = folder / "data" / "Corvelle";
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    {
        Store::SQLiteStore library((data / "quorrel.sqlite").string());
        AppCore::Recording recording;
        recording.id = "5B1E6C2A-0000-4000-8000-000000000001";
        recording.transcript = "the earlier account's private words";
        recording.createdAt = recording.updatedAt = Support::Date::now();
        library.saveRecording(recording);
        library.setSetting("an-earlier-account", CorvelleApp::AccountsArea::libraryOwnerKey);
    }
    std::ofstream(data / "previous-accounts") << "in the way\n";
    {
        const auto store = CorvelleApp::AccountsArea::openSessionStore();
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(), store,
            std::make_shared<Support::SystemClock>(), Support::CurlHttpTransport::create()->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        client.signIn(email, "a long password");
    }
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
    const auto libraryRequests = [&] {
        std::size_t count = 0;
        for (const char* table : { "library_recordings", "library_folders", "library_dictionary" }) {
            count += backend.tables().requests(table).size();
        }
        return count;
    };
    {
        ProgramRun app({ "--mock" }, environment, folder / "corvelle.log");
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForLog("Corvelle account-scope path=held", std::chrono::seconds(40))) << log();
        ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
        ASSERT_TRUE(app.waitForLog(std::string("Corvelle notice: ") + CorvelleApp::AccountsArea::libraryHeldNotice))
            << log();
        // The push timer's tick, now.
        EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "debug push-now" }),
            Platform::SingleInstance::HandOff::delivered);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_EQ(libraryRequests(), 0u) << log();
        EXPECT_TRUE(backend.tables().rows("library_recordings", userID).empty());
        app.terminate();
        EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    {
        Store::SQLiteStore library((data / "quorrel.sqlite").string());
        ASSERT_EQ(library.allRecordings().size(), 1u);
        EXPECT_EQ(library.setting(CorvelleApp::AccountsArea::libraryOwnerKey), "an-earlier-account");
    }

    std::filesystem::remove(data / "previous-accounts");
    ProgramRun app({ "--mock" }, environment, folder / "second.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle account-scope path=invalidated", std::chrono::seconds(40)))
        << readFile(folder / "second.log");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return libraryRequests() > 0; }, std::chrono::seconds(30)))
        << readFile(folder / "second.log");
    EXPECT_EQ(
        Platform::SingleInstance::handOff(socket, { "debug push-now" }), Platform::SingleInstance::HandOff::delivered);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(backend.tables().rows("library_recordings", userID).empty());
    EXPECT_FALSE(app.logContains("Corvelle notice: " + std::string(CorvelleApp::AccountsArea::libraryHeldNotice)));
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
    Store::SQLiteStore kept(CorvelleApp::AccountsArea::previousAccountCopy(data, "an-earlier-account").string());
    ASSERT_EQ(kept.allRecordings().size(), 1u);
    EXPECT_EQ(kept.allRecordings()[0].transcript, "the earlier account's private words");
}

// The route of the take, for test names.
std::string routeName(const ::testing::TestParamInfo<FakeSpeechService::Realtime>& info)
{
    return info.param == FakeSpeechService::Realtime::speaks ? "streamed" : "batch";
}

// Signed in before the program starts: the session is in the keyring, written through the
// program's own session store, and the speech service stands behind the backend's functions.
class EndToEndProxyTake : public EndToEndAccounts, public ::testing::WithParamInterface<FakeSpeechService::Realtime> {
protected:
    void SetUp() override
    {
        api = std::make_unique<FakeSpeechService>(GetParam());
        api->mountProxyFunctions(backend);
        EndToEndAccounts::SetUp();
        // No key of the user's: only the backend can give the service's.
        std::system(keyClear);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << nlohmann::json {
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" }
        }.dump() << "\n";
        const auto store = CorvelleApp::AccountsArea::openSessionStore();
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(), store,
            std::make_shared<Support::SystemClock>(), Support::CurlHttpTransport::create()->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        session = client.signIn(email, "a long password");
        const auto speech = folder / "speech.wav";
        ASSERT_EQ(
            std::system(("espeak-ng -w '" + speech.string() + "' 'send the quarterly numbers to the team' && sox '"
                + speech.string() + "' -r 16000 -c 1 '" + spoken().string() + "'")
                            .c_str()),
            0);
    }

    // The backend stops first: its functions answer from the speech service.
    void TearDown() override
    {
        backend.stop();
        EndToEndAccounts::TearDown();
    }

    std::filesystem::path spoken() const { return folder / "speech16.wav"; }

    static constexpr const char* keyClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                            "com.corvelle.openai account \"$(id -un)\" 2>/dev/null";
    std::unique_ptr<FakeSpeechService> api;
    AccountKit::AuthSession session;
};

TEST_P(EndToEndProxyTake, ATakeGoesThroughTheBackendsFunctionsWithTheUsersAccessTokenAndLandsInTheField)
{
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle transport: LIVE (proxy)")) << log();
    // The stored session signs the user in at launch: everything arms without a question.
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y live=7 held=N")) << log();
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(window.waitUntilFocused());

    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(std::system(("paplay -d micfeed '" + spoken().string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");
    const std::string enhanced = FakeSpeechService::defaultEnhanced;
    ASSERT_EQ(window.waitForText(enhanced), enhanced) << log() << app.stacks();

    // Every function was asked with the signed-in user's access token, the one in the keyring.
    const auto bearers = api->proxyBearers();
    std::set<std::string> functions;
    for (const auto& [function, bearer] : bearers) {
        functions.insert(function);
        EXPECT_EQ(bearer, session.accessToken) << function;
    }
    EXPECT_EQ(backend.subjectOf(session.accessToken), userID);
    if (GetParam() == FakeSpeechService::Realtime::speaks) {
        // The realtime socket opened with a credential the backend minted, never the token.
        ASSERT_TRUE(functions.contains("realtime-token")) << ::testing::PrintToString(bearers);
        const auto minted = api->mintedCredentials();
        const auto upgrades = api->socket().upgrades();
        ASSERT_FALSE(upgrades.empty());
        for (const auto& upgrade : upgrades) {
            const auto authorization = upgrade.headers.value("Authorization").value_or("");
            EXPECT_NE(std::find(minted.begin(), minted.end(), authorization.substr(7)), minted.end())
                << authorization.substr(0, 12);
        }
    } else {
        // The socket turned away, the take went up to "llm-transcribe" and its rewrite to
        // "llm-chat".
        EXPECT_TRUE(functions.contains("llm-transcribe")) << ::testing::PrintToString(bearers);
        EXPECT_TRUE(functions.contains("llm-chat")) << ::testing::PrintToString(bearers);
        EXPECT_EQ(api->transcriptions.load(), 1);
    }
    EXPECT_EQ(log().find(session.accessToken), std::string::npos);

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

INSTANTIATE_TEST_SUITE_P(OnBothRoutes, EndToEndProxyTake,
    ::testing::Values(FakeSpeechService::Realtime::speaks, FakeSpeechService::Realtime::refused), routeName);

} // namespace

} // namespace EndToEndAccountsTests
