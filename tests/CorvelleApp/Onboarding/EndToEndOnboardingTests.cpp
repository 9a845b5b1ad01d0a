// The first-run tour through the real program on the private desktop: a fresh data folder
// without a backend opens the hub with the tour over it, read and walked through the
// accessibility tree; the demonstration held on the talk key while the private sound server's
// virtual microphone speaks to a local speech service that ends the turn itself; what the tour
// leaves in the database, with nothing typed into the window that had the keyboard; and a second
// start without a tour. With the local fake backend, a new user of calls meets the tour after
// signing in at the hub's gate, skips it, and the backend's profile keeps it done across a
// sign-out and a sign-in.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QImage>
#include <QRect>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "TestSupport/CommandOutput.h"

namespace EndToEndOnboardingTesting {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::HubProgram;
using CorvelleAppTests::ProgramRun;

// What the service hears in the demonstration.
const std::string onboardingHeard = "hello ghost this is my very first try";

// The mean of the red, green and blue levels (0–255) over a rectangle of the image.
double onboardingMeanLevel(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
            count += 3;
        }
    }
    return count == 0 ? 0 : sum / count;
}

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
            << name << "\n"
            << log();
    }

    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
};

TEST_F(EndToEndOnboarding, AFreshFolderWalksTheTourOnceAndTheNextStartShowsNone)
{
    using PlatformTests::GhostX11::clientStacking;
    // The application the user was in: a take would type into its field.
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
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
            EXPECT_TRUE(PlatformTests::waitUntil([&] {
                return shows(*app, "Hold to talk") && !shows(*app, "Listening");
            })) << "the demonstration ended at the release outside the window\n"
                << log();
            savePicture("onboarding-party-trick-released-outside");
        }
        // The keyboard goes back to the text window, which stays behind the hub: were the talk
        // key to start a take, its words would land in that field.
        {
            const auto windows = PlatformTests::GhostX11::windowsOfProcess(window.processId());
            ASSERT_FALSE(windows.empty());
            std::filesystem::remove(window.reportFile() + ".ready");
            ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(windows.back())).c_str()), 0);
            ASSERT_TRUE(window.waitUntilFocused()) << "the text window has the keyboard";
            const auto tour = waitForControl(*app, "Meet Zib \u2014 a quick tour");
            ASSERT_TRUE(tour) << log();
            const auto stacking = clientStacking();
            const auto text = std::find(stacking.begin(), stacking.end(), windows.back());
            const auto hub = std::find_if(stacking.begin(), stacking.end(), [&](const auto candidate) {
                const auto frame = PlatformTests::GhostX11::geometry(candidate);
                const auto ours = PlatformTests::GhostX11::windowsOfProcess(app->processId());
                return std::find(ours.begin(), ours.end(), candidate) != ours.end() && frame.x <= tour->centreX()
                    && tour->centreX() < frame.x + frame.width && frame.y <= tour->centreY()
                    && tour->centreY() < frame.y + frame.height;
            });
            ASSERT_NE(text, stacking.end());
            ASSERT_NE(hub, stacking.end());
            EXPECT_LT(text, hub) << "the text window stays behind the hub";
        }
        // The talk key held while the microphone speaks: the service's words show before the
        // release, and the release celebrates them.
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
        const bool heard
            = PlatformTests::waitUntil([&] { return shows(*app, onboardingHeard); }, std::chrono::seconds(15));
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
        const auto tour = waitForControl(*app, "Meet Zib \u2014 a quick tour");
        ASSERT_TRUE(tour && tour->laidOut()) << log();
        const QImage covered = savePicture("onboarding-first-call");
        // The tour lets go 0.7 s after "Got it" and fades for 0.3 s; its elements leave the
        // accessibility tree when the fade ends. The program cannot drop them before its 0.7 s
        // timer, so an earlier departure means no wait at all. On two loaded cores it left 1.5 s
        // after the click; 3 s leaves room for the database write before the timer, the bus and
        // a busier machine, and still tells a tour that lingers. The tour's root is read alone: a
        // walk of the hub's whole tree takes seconds here.
        const PlatformTests::WatchedAccessible watched(app->processId(), "Meet Zib \u2014 a quick tour");
        ASSERT_TRUE(watched.found()) << log();
        ASSERT_TRUE(watched.showing());
        const auto gotIt = waitForControl(*app, "Got it", "push button");
        ASSERT_TRUE(gotIt) << log();
        const auto clicked = std::chrono::steady_clock::now();
        clickCentre(*gotIt);
        const auto since
            = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count(); };
        double lastSeen = 0;
        std::optional<double> goneBy;
        while (since() < 10) {
            const double readingStart = since();
            if (!watched.showing()) {
                goneBy = since();
                break;
            }
            lastSeen = readingStart;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(goneBy) << "the tour is gone\n" << log();
        std::cout << "the tour left the accessibility tree between " << lastSeen << " s and " << *goneBy
                  << " s after \"Got it\"\n";
        EXPECT_GE(*goneBy, 0.7) << "the tour waits before it lets go";
        EXPECT_LE(*goneBy, 3.0) << "and is gone about 0.7 s later, past its fade";
        EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour")) << "nor is it found in the tree";
        // Past the backdrop's fade.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const QImage uncovered = savePicture("onboarding-gone");
        // The backdrop, black at 86 % at its top and 92 % at its bottom, leaves the room under it
        // 14 % and 8 % of its light in the real window, as in the view's own pictures: strips
        // along its top and bottom edges, clear of the tour's controls.
        const QRect top(tour->x + 10, tour->y + 3, tour->width - 20, 6);
        const QRect bottom(tour->x + 10, tour->y + tour->height - 9, tour->width - 20, 6);
        const double topLeft = onboardingMeanLevel(covered, top) / onboardingMeanLevel(uncovered, top);
        const double bottomLeft = onboardingMeanLevel(covered, bottom) / onboardingMeanLevel(uncovered, bottom);
        std::cout << "backdrop leaves " << topLeft << " of the light at the top and " << bottomLeft
                  << " at the bottom\n";
        EXPECT_NEAR(topLeft, 0.14, 0.04) << "the backdrop darkens the room at its top";
        EXPECT_NEAR(bottomLeft, 0.08, 0.04) << "the backdrop darkens the room at its bottom";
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
    EXPECT_EQ(window.text(), "") << "the demonstration typed nothing into the focused window";
    {
        // The second start: no tour, and the hub stays closed.
        const auto app = launch();
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour"));
        EXPECT_FALSE(shows(*app, "Room")) << "no hub before it is asked for";
        // Opened, the hub shows the room, with no tour over it.
        ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
        ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
        waitToShow(*app, "His room.");
        EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour"));
        savePicture("onboarding-second-start-opened");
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
        for (const auto& control : PlatformTests::accessibleControls(
                 app.processId(), [](const std::string& name) { return name == "Sign in"; })) {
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
