// The first-run tour through the real program on the private desktop: a fresh data folder
// without a backend opens the hub with the tour over it, read and walked through the
// accessibility tree; the demonstration held on the talk key while the private sound server's
// virtual microphone speaks to a local speech service that ends the turn itself; what the tour
// leaves in the database; and a second start without a tour. With the local fake backend, a
// new user of calls meets the tour after signing in at the hub's gate, skips it, and the
// backend's profile keeps it done across a sign-out and a sign-in.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/DesktopTestTools.h"
#include "TestSupport/CommandOutput.h"

namespace EndToEndOnboardingTesting {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::HubProgram;
using CorvelleAppTests::ProgramRun;

// What the service hears in the demonstration.
const std::string onboardingHeard = "hello ghost this is my very first try";

class EndToEndOnboarding : public HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        environment.push_back(ProgramRun::freshTour);
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        const auto raw = folder / "speech.wav";
        speech = folder / "speech16.wav";
        ASSERT_EQ(std::system(("espeak-ng -w '" + raw.string() + "' '" + onboardingHeard + "' && sox '" + raw.string()
                                  + "' -r 16000 -c 1 '" + speech.string() + "'")
                                  .c_str()),
            0);
        api = std::make_unique<FakeSpeechService>(
            FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { onboardingHeard, "Hello, ghost." });
        // The real service ends a turn after the silence the session asks for; the demonstration
        // shows the words it sends then, while the key is still held.
        api->detectTurns();
        settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api->port()) + "/v1\"}\n";
    }

    void press(const ProgramRun& app, const std::string& name)
    {
        const auto control = waitForControl(app, name, "push button");
        ASSERT_TRUE(control) << name << "\n" << log();
        clickCentre(*control);
    }

    void waitToShow(const ProgramRun& app, const std::string& name)
    {
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(app, name); }, std::chrono::seconds(20)))
            << name << "\n" << log();
    }

    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
};

TEST_F(EndToEndOnboarding, AFreshFolderWalksTheTourOnceAndTheNextStartShowsNone)
{
    {
        const auto app = launch({ "--byok" });
        // The hub opens by itself with the tour over it.
        waitToShow(*app, "Meet Zib \u2014 a quick tour");
        waitToShow(*app, "Hey. I'm Zib.");
        savePicture("onboarding-materialize");
        press(*app, "Show me around");
        waitToShow(*app, "Three quick keys. I'll tell you why each one matters.");
        for (const char* allow : { "Allow Microphone", "Allow System audio", "Allow Accessibility" }) {
            press(*app, allow);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        savePicture("onboarding-permissions");
        press(*app, "Continue");
        waitToShow(*app, "Hold right Super. Say anything. Watch.");
        savePicture("onboarding-party-trick");
        // A hold on the button whose release comes outside the window still ends it: the
        // pointer stays grabbed by the button while it is down.
        {
            const auto hold = waitForControl(*app, "Hold to talk", "push button");
            ASSERT_TRUE(hold) << log();
            ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(hold->centreX()) + " "
                                      + std::to_string(hold->centreY()) + " mousedown 1")
                                      .c_str()),
                0);
            EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Listening"); })) << log();
            ASSERT_EQ(std::system("xdotool mousemove 1275 1019 sleep 0.2 mouseup 1"), 0);
            EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Hold to talk") && !shows(*app, "Listening"); }))
                << "the demonstration ended at the release outside the window\n" << log();
            savePicture("onboarding-party-trick-released-outside");
        }
        // The talk key held while the microphone speaks: the service's words show before the
        // release, and the release celebrates them.
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
        const bool heard = PlatformTests::waitUntil([&] { return shows(*app, onboardingHeard); }, std::chrono::seconds(15));
        savePicture("onboarding-party-trick-heard");
        PlatformTests::releaseKey("Super_R");
        ASSERT_TRUE(heard) << "the paper card shows the service's words while the key is held\n" << log();
        waitToShow(*app, "That's it. That's the whole app.");
        savePicture("onboarding-party-trick-done");
        press(*app, "Continue");
        waitToShow(*app, "One more thing. What's my name?");
        const auto field = waitForControl(*app, "His name");
        ASSERT_TRUE(field) << log();
        clickCentre(*field);
        for (const char* key : { "M", "o", "m", "o" }) {
            if (std::string(key) == "M") {
                PlatformTests::pressKey("Shift_L");
                PlatformTests::pressKey("m");
                PlatformTests::releaseKey("m");
                PlatformTests::releaseKey("Shift_L");
            } else {
                PlatformTests::pressKey(key);
                PlatformTests::releaseKey(key);
            }
        }
        PlatformTests::pressKey("Return");
        PlatformTests::releaseKey("Return");
        waitToShow(*app, "\u2026Momo. I love it.");
        savePicture("onboarding-named");
        press(*app, "Continue");
        waitToShow(*app, "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.");
        savePicture("onboarding-first-call");
        press(*app, "Got it");
        ASSERT_TRUE(PlatformTests::waitUntil(
            [&] { return !shows(*app, "Meet Zib \u2014 a quick tour"); }, std::chrono::seconds(10)))
            << log();
        savePicture("onboarding-gone");
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.setting("onboarding.done.local"), "1");
        EXPECT_EQ(store.loadIdentity().name, "Momo");
        bool pinned = false;
        for (const auto& mission : store.missions()) {
            pinned = pinned || (mission.mID == "m_first_meeting" && mission.pinned);
        }
        EXPECT_TRUE(pinned) << "the first-call mission is pinned";
        EXPECT_TRUE(store.allRecordings().empty()) << "the tour saved no recording";
    }
    EXPECT_EQ(api->transcriptions.load(), 0) << "the demonstration was not transcribed in batch";
    EXPECT_TRUE(api->chatBodies().empty() && api->responseCreates().empty()) << "nor rewritten";
    {
        // The second start: no tour, and the hub stays closed.
        const auto app = launch();
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour"));
        EXPECT_FALSE(shows(*app, "Room")) << "no hub before it is asked for";
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
}

// Escape skips the tour as soon as it shows, with no click in the window first: the tour holds
// the keyboard focus from the start.
TEST_F(EndToEndOnboarding, EscapeSkipsTheTourWithoutAClickFirst)
{
    {
        const auto app = launch();
        waitToShow(*app, "Hey. I'm Zib.");
        PlatformTests::pressKey("Escape");
        PlatformTests::releaseKey("Escape");
        ASSERT_TRUE(PlatformTests::waitUntil(
            [&] { return !shows(*app, "Meet Zib \u2014 a quick tour"); }, std::chrono::seconds(10)))
            << log();
        // Past the fade.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(shows(*app, "Hey. I'm Zib."));
        savePicture("onboarding-escaped");
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    Store::SQLiteStore store(database().string());
    EXPECT_EQ(store.setting("onboarding.done.local"), "1") << "a skipped tour never shows again";
}

const char* const onboardingSessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                           "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";
const char* const onboardingSessionLookup = "secret-tool lookup xdg:schema com.corvelle.Secret service "
                                            "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

// A new user at the local fake backend whose profile says the tour is not done and that they
// came for calls; nobody is signed in on this computer yet.
class EndToEndOnboardingAccount : public HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        environment.push_back(ProgramRun::freshTour);
        std::system(onboardingSessionClear);
        backend.start();
        userID = backend.addUser(email, password);
        backend.setOnboardingProfile(userID, false, "calls");
        settings = nlohmann::json { { "backend.baseURL", backend.baseURL().string() },
            { "backend.publishableKey", backend.publishableKey() }, { "speech.api.baseURL", "http://127.0.0.1:9/v1" } }
                       .dump()
            + "\n";
    }
    void TearDown() override { std::system(onboardingSessionClear); }

    static bool sessionStored() { return !TestSupport::commandOutput(onboardingSessionLookup).empty(); }

    bool press(const ProgramRun& app, const std::string& name)
    {
        const auto control = waitForControl(app, name, "push button");
        if (!control) {
            ADD_FAILURE() << "no button named " << name << "\n" << log();
            return false;
        }
        clickCentre(*control);
        return true;
    }

    // Types `text` into the field under the keyboard, key by key, over whatever it held.
    static void typeText(const std::string& text)
    {
        PlatformTests::pressKey("Control_L");
        PlatformTests::pressKey("a");
        PlatformTests::releaseKey("a");
        PlatformTests::releaseKey("Control_L");
        PlatformTests::pressKey("BackSpace");
        PlatformTests::releaseKey("BackSpace");
        for (const char c : text) {
            const std::string keysym = c == '@' ? "at" : c == '.' ? "period" : c == ' ' ? "space" : std::string(1, c);
            if (c == '@') {
                PlatformTests::pressKey("Shift_L");
            }
            PlatformTests::pressKey(keysym);
            PlatformTests::releaseKey(keysym);
            if (c == '@') {
                PlatformTests::releaseKey("Shift_L");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // The gate's "Sign in", the address and the password, and the form's own "Sign in"; true once
    // the session is in the keyring.
    bool signInAtTheGate(const ProgramRun& app)
    {
        if (!PlatformTests::waitUntil([&] { return shows(app, "Welcome to voxlet."); }, std::chrono::seconds(20))) {
            ADD_FAILURE() << "no sign-in gate\n" << log();
            return false;
        }
        if (!press(app, "Sign in")) {
            return false;
        }
        const auto field = waitForControl(app, "Account email");
        if (!field) {
            ADD_FAILURE() << "no address field\n" << log();
            return false;
        }
        clickCentre(*field);
        typeText(email);
        // The masked field reports no name over the accessibility bus: it is clicked at its known
        // place, 38 pixels under the address field.
        PlatformTests::GhostX11::click(field->centreX(), field->centreY() + 38);
        typeText(password);
        std::optional<PlatformTests::AccessibleControl> signIn;
        for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
            // The form's own button, under the fields.
            if (control.name == "Sign in" && control.role == "push button" && (!signIn || control.y > signIn->y)) {
                signIn = control;
            }
        }
        if (!signIn) {
            ADD_FAILURE() << "no form button\n" << log();
            return false;
        }
        clickCentre(*signIn);
        return PlatformTests::waitUntil([] { return sessionStored(); }, std::chrono::seconds(30));
    }

    std::size_t postsOfDone() const
    {
        const auto seen = backend.requests();
        return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [](const auto& request) {
            return request.method == "POST" && request.path == "/rest/v1/rpc/set_my_onboarding_done";
        }));
    }

    TestPeers::FakeBackend backend;
    const std::string email = "caller@example.com";
    const std::string password = "a long password";
    std::string userID;
};

TEST_F(EndToEndOnboardingAccount, ACallsUserSignsInAtTheGateSkipsTheTourAndMeetsItNoMore)
{
    const auto app = launch();
    ASSERT_TRUE(signInAtTheGate(*app)) << log();
    // The profile's use case orders the tour: the first call comes third.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Hey. I'm Zib."); }, std::chrono::seconds(20)))
        << log();
    savePicture("onboarding-account-materialize");
    ASSERT_TRUE(press(*app, "Show me around"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Allow Microphone"); })) << log();
    // "Continue" goes on in its dimmed look too.
    ASSERT_TRUE(press(*app, "Continue"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        return shows(*app, "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.");
    })) << log();
    EXPECT_TRUE(shows(*app, "A call, recording"));
    EXPECT_TRUE(shows(*app, "Got it"));
    EXPECT_FALSE(shows(*app, "Hold to talk")) << "the demonstration comes last for calls";
    savePicture("onboarding-account-first-call");
    EXPECT_EQ(postsOfDone(), 0U) << "nothing is marked before the tour ends";

    ASSERT_TRUE(press(*app, "Skip the tour"));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return !shows(*app, "Meet Zib \u2014 a quick tour"); }, std::chrono::seconds(10)))
        << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return postsOfDone() == 1; }, std::chrono::seconds(15))) << log();
    for (const auto& request : backend.requests()) {
        if (request.path == "/rest/v1/rpc/set_my_onboarding_done") {
            EXPECT_EQ(nlohmann::json::parse(request.body), nlohmann::json::object()) << request.body;
        }
    }
    EXPECT_EQ(backend.onboardingDone(userID), std::optional<bool>(true));
    savePicture("onboarding-account-skipped");

    // Signed out from the account card, and in again at the gate: the check reads the profile
    // again and shows no tour.
    ASSERT_TRUE(press(*app, "Settings"));
    ASSERT_TRUE(press(*app, "Account"));
    ASSERT_TRUE(press(*app, "Sign out"));
    ASSERT_TRUE(PlatformTests::waitUntil([] { return !sessionStored(); }, std::chrono::seconds(20))) << log();
    const auto profileReads = backend.count("/rest/v1/profiles");
    ASSERT_TRUE(signInAtTheGate(*app)) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.count("/rest/v1/profiles") > profileReads; }, std::chrono::seconds(20)))
        << "the sign-in checks the profile again\n"
        << log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour"));
    EXPECT_FALSE(shows(*app, "Hey. I'm Zib."));
    EXPECT_EQ(postsOfDone(), 1U);
    savePicture("onboarding-account-signed-in-again");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    Store::SQLiteStore store(database().string());
    EXPECT_EQ(store.setting("onboarding.done." + userID), "1");
    EXPECT_FALSE(store.setting("onboarding.markPending." + userID)) << "the mark went through";
}

} // namespace EndToEndOnboardingTesting
