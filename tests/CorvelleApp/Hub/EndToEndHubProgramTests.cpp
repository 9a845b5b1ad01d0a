// The hub through the real program on the private desktop: without a backend the shell shows at
// once, from the debug signal and from a second start, and
// every section of the sidebar answers with its title; by night its palette is dark; with a
// backend and nobody signed in the launch shows the sign-in gate, which the shell replaces in the
// same window once the user has signed in there.
#include <csignal>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndHubProgramTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::ProgramRun;

const struct {
    const char* title;
    const char* heading;
    const char* line;
} sectionWalk[] = {
    { "Zibbo", "Zibbo", "This page is on its way." },
    { "Room", "Room", "This page is on its way." },
    { "Library", "Library", "This page is on its way." },
    { "Notepad", "Notepad", "This page is on its way." },
    { "Calls", "Calls", "This page is on its way." },
    { "Modes", "Your modes.", "How Zib shapes what you say — per app, per moment." },
    { "Dictionary", "Dictionary", "This page is on its way." },
    { "Settings", "Settings", "This page is on its way." },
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

    GhostX11::Window ghost = 0;
};

} // namespace

TEST_F(EndToEndHubProgram, TheShellComesForwardFromTheSignalAndASecondStartAndEverySectionAnswers)
{
    fillLibrary(12);
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto windows = GhostX11::windowsOfProcess(app->processId());
        ghost = windows.size() == 1 ? windows.front() : 0;
        return ghost != 0;
    })) << log();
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
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Room") && shows(*app, "This page is on its way."); }));
    savePicture("hub-shell-day");

    // A second start hands over and brings the hidden hub forward on the section it showed.
    const auto library = waitForControl(*app, "Library", "push button");
    ASSERT_TRUE(library);
    clickCentre(*library);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Library"); }));
    ASSERT_TRUE(closeHub(*app));
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(15)), 0) << CorvelleAppTests::readFile(folder / "second.log");
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_TRUE(heading(*app, "Library"));
    EXPECT_FALSE(app->logContains("nothing to bring forward"));

    // And the signal again, once it is hidden: on home.
    ASSERT_TRUE(closeHub(*app));
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(hubIsActiveOnTheShell(*app)) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Room"); }));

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
    for (const auto& control : PlatformTests::accessibleControls(app->processId())) {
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

} // namespace EndToEndHubProgramTests
