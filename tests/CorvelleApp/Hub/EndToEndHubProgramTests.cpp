// The hub through the real program on the private desktop: without a backend the shell shows at
// once, from the debug signal and from a second start, and
// every section of the sidebar answers with its title; by night its palette is dark; with a
// backend and nobody signed in the launch shows the sign-in gate, which the shell replaces in the
// same window once the user has signed in there. A take dictated into another window brings one
// refresh of Home's figures that counts it, and the ghost menu's "Open voxlet" brings the hub in
// front on home.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndHubProgramTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;

const char* const homePublished = "Corvelle hub: home figures published ";

// Whether the process has an OpenGL driver of Mesa (or its LLVM code generator) mapped.
bool mapsAnOpenGLDriver(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    bool any = false;
    while (std::getline(maps, line)) {
        any = true;
        if (line.find("_dri.so") != std::string::npos || line.find("libLLVM") != std::string::npos
            || line.find("libgallium") != std::string::npos) {
            return true;
        }
    }
    EXPECT_TRUE(any) << "the process's maps were read";
    return false;
}

// The figures of every Home refresh the program's log shows, in order: "words=N recordings=M".
std::vector<std::string> homeRefreshes(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(homePublished);
        if (at != std::string::npos) {
            found.push_back(line.substr(at + std::string(homePublished).size()));
        }
    }
    return found;
}

const struct {
    const char* title;
    const char* heading;
    const char* line;
} sectionWalk[] = {
    { "Zibbo", "Talk to Zibbo.", "Grounded in your dictations, notes, and calls — ask away." },
    { "Room", "His room.", "Trails, coats and a week of work — all at his pace." },
    { "Library", "Your words.", "Everything Zib wrote for you — searchable, private." },
    { "Notepad", "Your notepad.", "Your words land here when no field is focused — nothing is lost." },
    { "Calls", "Calls, recapped.", "No calls yet" },
    { "Modes", "Your modes.", "How Zib shapes what you say — per app, per moment." },
    { "Dictionary", "Zib's dictionary.", "Words he always gets right." },
    { "Settings", "Settings.", "Small on purpose." },
};

// What the program shows to assistive technology now, for a failure message.
std::string describeControls(const ProgramRun& app)
{
    std::string text = "\nthe program's controls:\n";
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        text += "  " + control.role + " \"" + control.name + "\" at " + std::to_string(control.x) + ","
            + std::to_string(control.y) + "\n";
    }
    return text;
}

void ctrl(const char* key)
{
    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    PlatformTests::releaseKey("Control_L");
}

class EndToEndHubProgram : public CorvelleAppTests::HubProgram {
protected:
    // The hub's window is the active one, showing the shell (its sidebar) and no gate.
    bool hubIsActiveOnTheShell(const ProgramRun& app)
    {
        return PlatformTests::waitUntil(
            [&] {
                const auto active = activeWindowOf(app);
                return active && *active != ghost && shows(app, "Room") && !shows(app, "Welcome to voxlet.");
            },
            std::chrono::seconds(30));
    }
    static bool heading(const ProgramRun& app, const std::string& title)
    {
        return PlatformTests::findAccessibleControl(app.processId(), title, "heading").has_value();
    }
    // Ctrl+W in the active hub: it hides.
    bool closeHub(const ProgramRun& app)
    {
        ctrl("w");
        return PlatformTests::waitUntil([&] { return !shows(app, "Room"); }, std::chrono::seconds(15));
    }

    // The program launched with its hub's signal armed, once its ghost shows (`ghost`, 0 when
    // it never showed).
    std::unique_ptr<ProgramRun> launchToTheGhost()
    {
        auto app = launch();
        EXPECT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
        EXPECT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        PlatformTests::waitUntil([&] {
            const auto windows = GhostX11::windowsOfProcess(app->processId());
            ghost = windows.size() == 1 ? windows.front() : 0;
            return ghost != 0;
        });
        return app;
    }

    GhostX11::Window ghost = 0;
};

} // namespace

TEST_F(EndToEndHubProgram, TheShellComesForwardFromTheSignalAndASecondStartAndEverySectionAnswers)
{
    fillLibrary(12);
    const auto app = launchToTheGhost();
    ASSERT_NE(ghost, 0u) << log();
    EXPECT_FALSE(shows(*app, "Room")) << "no hub before it is asked for";

    // The developer's signal opens the hub on home.
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log() << app->stacks();

    // Every section, picked where the accessibility tree says its row is.
    for (const auto& section : sectionWalk) {
        SCOPED_TRACE(section.title);
        const auto row = waitForControl(*app, section.title, "push button");
        ASSERT_TRUE(row);
        clickCentre(*row);
        EXPECT_TRUE(PlatformTests::waitUntil(
            [&] { return heading(*app, section.heading) && shows(*app, section.line); }, std::chrono::seconds(10)))
            << "the page's title and line read back";
    }
    const auto room = waitForControl(*app, "Room", "push button");
    ASSERT_TRUE(room);
    clickCentre(*room);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Room") && heading(*app, "His room."); }));
    savePicture("hub-shell-day");
    // The private desktop has no graphics processor: every page was drawn in software, and no
    // OpenGL driver was ever loaded.
    EXPECT_EQ(CorvelleAppTests::occurrences(log(), "Corvelle launch: panels drawn with software ("), 1u) << log();
    EXPECT_FALSE(mapsAnOpenGLDriver(app->processId()));

    // A second start hands over and brings the hidden hub forward on the section it showed.
    const auto library = waitForControl(*app, "Library", "push button");
    ASSERT_TRUE(library);
    clickCentre(*library);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Your words."); }));
    ASSERT_TRUE(closeHub(*app));
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(15)), 0) << CorvelleAppTests::readFile(folder / "second.log");
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_TRUE(heading(*app, "Your words."));
    EXPECT_FALSE(app->logContains("nothing to bring forward"));

    // And the signal again, once it is hidden: on home.
    ASSERT_TRUE(closeHub(*app));
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "His room."); }));

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

// Closed and left alone past its release time, the hub lets its window and pages go (the next
// show builds them afresh); it opens again on the section it showed.
TEST_F(EndToEndHubProgram, AHubClosedLongEnoughLetsItsPagesGoAndOpensAgainOnItsSection)
{
    fillLibrary(3);
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    const auto app = launchToTheGhost();
    ASSERT_NE(ghost, 0u) << log();
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    const auto library = waitForControl(*app, "Library", "push button");
    ASSERT_TRUE(library);
    clickCentre(*library);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Your words."); }));
    EXPECT_EQ(CorvelleAppTests::occurrences(log(), "settled fresh=Y"), 1u);

    ASSERT_TRUE(closeHub(*app));
    ASSERT_TRUE(waitForHubLetGo(*app)) << log();

    // A second start brings it forward again: a new window, on the library.
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(15)), 0) << CorvelleAppTests::readFile(folder / "second.log");
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Your words."); }));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return CorvelleAppTests::occurrences(log(), "settled fresh=Y") == 2; }))
        << "the window was made again";
    savePicture("hub-library-after-let-go");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndHubProgram, TheNightChoiceDrawsTheShellInTheNightPalette)
{
    fillLibrary(3, { "hub.appearance.night" });
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    const auto row = waitForControl(*app, "Library", "push button");
    ASSERT_TRUE(row) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const QImage picture = savePicture("hub-shell-night");
    // The sidebar's empty middle, well below its last row, is dark.
    const QColor sidebar = picture.pixelColor(row->centreX(), row->y + 400);
    EXPECT_LT(sidebar.lightness(), 60) << sidebar.name().toStdString();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndHubProgram, WithABackendTheGateIsTheFirstScreenAndSigningInThereShowsTheShellInTheSameWindow)
{
    const char* clear = "secret-tool clear xdg:schema com.corvelle.Secret service com.corvelle.supabase.session "
                        "account \"$(id -un)\" 2>/dev/null";
    std::system(clear);
    TestPeers::FakeBackend backend;
    backend.start();
    backend.addUser("walker@example.com", "a long password");
    settings = nlohmann::json { { "backend.baseURL", backend.baseURL().string() },
        { "backend.publishableKey", backend.publishableKey() }, { "speech.api.baseURL", "http://127.0.0.1:9/v1" } }
                   .dump();
    const auto app = launch({});
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();

    const auto welcome = waitForControl(*app, "Sign in", "push button");
    ASSERT_TRUE(welcome) << log() << app->stacks();
    EXPECT_TRUE(shows(*app, "Welcome to voxlet."));
    EXPECT_TRUE(shows(*app, "Create account"));
    EXPECT_FALSE(shows(*app, "Room")) << "no sidebar behind the gate";
    const auto gateWindow = activeWindowOf(*app);
    ASSERT_TRUE(gateWindow) << "the gate's window is the active one";
    savePicture("hub-gate-welcome");
    clickCentre(*welcome);

    const auto field = waitForControl(*app, "Account email");
    ASSERT_TRUE(field) << log() << describeControls(*app);
    clickCentre(*field);
    ASSERT_EQ(std::system("xdotool type --delay 40 'walker@example.com'"), 0);
    // A masked field tells its name to nobody: it is the one password field.
    const auto password = waitForControl(*app, "", "password text");
    ASSERT_TRUE(password);
    clickCentre(*password);
    ASSERT_EQ(std::system("xdotool type --delay 40 'a long password'"), 0);
    savePicture("hub-gate-form");
    // Return in the field signs nobody in.
    PlatformTests::pressKey("Return");
    PlatformTests::releaseKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(app->logContains("Corvelle signed-in surfaces arm")) << log();

    // The form's own "Sign in" is the second button of that name on screen, below the fields.
    std::optional<PlatformTests::AccessibleControl> submit;
    for (const auto& control : PlatformTests::accessibleControls(
             app->processId(), [](const std::string& name) { return name == "Sign in"; })) {
        if (control.name == "Sign in" && control.role == "push button" && control.y > password->y) {
            submit = control;
        }
    }
    ASSERT_TRUE(submit);
    clickCentre(*submit);
    EXPECT_TRUE(app->waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_EQ(activeWindowOf(*app), gateWindow) << "the shell took the gate's place in the same window";
    savePicture("hub-after-sign-in");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    std::system(clear);
}

TEST_F(EndToEndHubProgram, ATakeDictatedIntoAnotherWindowBringsOneHomeRefreshThatCountsIt)
{
    ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                          "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
        0);
    const auto raw = folder / "speech.wav";
    const auto speech = folder / "speech16.wav";
    // Spoken briskly: each take needs only its words heard, not a slow speaker's seconds.
    ASSERT_EQ(std::system(("espeak-ng -s 230 -w '" + raw.string()
                              + "' 'so the quarterly numbers look good send them to the team' && sox '" + raw.string()
                              + "' -r 16000 -c 1 '" + speech.string() + "'")
                              .c_str()),
        0);
    FakeSpeechService api(FakeSpeechService::Realtime::speaks);
    settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api.port()) + "/v1\"}\n";
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    const auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(field.waitUntilFocused());
    const auto before = homeRefreshes(log()).size();

    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");
    const std::string enhanced = FakeSpeechService::defaultEnhanced;
    ASSERT_EQ(field.waitForText(enhanced), enhanced) << log();

    // "The quarterly numbers look good. Send them to the team." is ten words, the day's one take.
    // The pending take's row, saved while the speech is still being read, brings a refresh of
    // its own before the words land; the finished take then brings exactly one that counts them.
    const std::string counted = "words=10 recordings=1";
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto refreshes = homeRefreshes(log());
        return refreshes.size() > before && refreshes.back() == counted;
    })) << log();
    // Whatever else the take still writes settles first.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto refreshes = homeRefreshes(log());
    ASSERT_GT(refreshes.size(), before) << log();
    EXPECT_EQ(std::count(refreshes.begin() + static_cast<std::ptrdiff_t>(before), refreshes.end(), counted), 1)
        << log();
    EXPECT_EQ(refreshes.back(), counted) << log();

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

// The ghost's menu pops up at the pointer from a right click on the ghost, over the desktop's
// black; it is not in the accessibility tree, so the keyboard picks "Open voxlet": from the
// bottom, Quit, "Record call" (screen sharing, greyed on this desktop, is passed over), then
// the modes and the hub.
TEST_F(EndToEndHubProgram, OpenVoxletInTheGhostsMenuMakesTheHubTheActiveWindowOnHome)
{
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto windows = GhostX11::windowsOfProcess(app->processId());
        ghost = windows.size() == 1 && GhostX11::readBack(windows.front()).viewable ? windows.front() : 0;
        return ghost != 0;
    })) << log();
    EXPECT_FALSE(shows(*app, "Room")) << "no hub before it is asked for";

    const auto frame = GhostX11::geometry(ghost);
    const int x = frame.x + frame.width / 2;
    const int y = frame.y + frame.height * 3 / 5;
    // Below the ghost's frame, where the menu (shifted left to fit the screen) covers the black.
    const auto menuShown = [&] {
        const auto shot = GhostX11::screenshot();
        return ((shot.at(x - 40, frame.y + frame.height + 20) >> 8) & 0xFF) > 0xC0;
    };
    ASSERT_FALSE(menuShown());
    // A right click on a loaded desktop can come before the ghost takes input: click again,
    // at most three times, until the menu shows.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        GhostX11::click(x, y, 3);
        shown = PlatformTests::waitUntil(menuShown, std::chrono::seconds(4));
    }
    ASSERT_TRUE(shown) << log();
    savePicture("hub-ghost-menu");
    for (int up = 0; up < 4; ++up) {
        PlatformTests::pressKey("Up");
        PlatformTests::releaseKey("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    PlatformTests::pressKey("Return");
    PlatformTests::releaseKey("Return");

    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log() << describeControls(*app);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "His room."); })) << "on home" << describeControls(*app);
    EXPECT_FALSE(heading(*app, "Your modes.")) << "not the modes' entry above it";
    savePicture("hub-from-ghost-menu");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndHubProgramTests
