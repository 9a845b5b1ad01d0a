// The hub's modes page through the real program on the private desktop: a new mode made on the
// page with instructions of its own, made the default of the GTK test window's application by
// its app id, shapes the next take into that window (the rewrite request carries its
// instructions, the window shows the rewrite, the saved take names the mode); and the ghost's
// menu opens the section. Takes go from the talk key and the private sound server's virtual
// microphone through a local speech service into a GTK field.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Support/MainQueue.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndModesTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;

// Fillers in it, so the take is rewritten by the service, never tidied locally.
const std::string heardSentence = "um so the engine room uh reports all quiet tonight";
const std::string rewrittenSentence = "Engine room: all quiet tonight.";
// Only the new mode's instructions hold it.
const std::string marker = "QX-SHIPLOG-7731";

class EndToEndModes : public CorvelleAppTests::HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        const auto raw = folder / "speech.wav";
        speech = folder / "speech16.wav";
        ASSERT_EQ(std::system(("espeak-ng -w '" + raw.string() + "' 'um so the engine room uh reports all quiet tonight' && sox '"
                      + raw.string() + "' -r 16000 -c 1 '" + speech.string() + "'")
                                  .c_str()),
            0);
        api = std::make_unique<FakeSpeechService>(
            FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { heardSentence, rewrittenSentence });
        settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api->port()) + "/v1\"}\n";
    }

    static void tap(const std::string& key, const char* modifier = nullptr)
    {
        if (modifier != nullptr)
            PlatformTests::pressKey(modifier);
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
        if (modifier != nullptr)
            PlatformTests::releaseKey(modifier);
    }

    static void type(const std::string& text)
    {
        ASSERT_EQ(std::system(("xdotool type --delay 40 '" + text + "'").c_str()), 0);
    }

    bool click(const ProgramRun& app, const std::string& name, const std::optional<std::string>& role = std::nullopt)
    {
        const auto control = waitForControl(app, name, role);
        if (!control)
            return false;
        clickCentre(*control);
        return true;
    }

    bool showsModesPage(const ProgramRun& app)
    {
        return PlatformTests::waitUntil([&] { return shows(app, "Your modes."); }, std::chrono::seconds(15));
    }

    std::optional<AppCore::Mode> storedMode(const std::string& name) const
    {
        try {
            for (auto& mode : Store::SQLiteStore(database().string()).userModes()) {
                if (mode.name == name)
                    return mode;
            }
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    std::optional<std::string> storedMapping(const std::string& bundleID) const
    {
        try {
            const auto mappings = Store::SQLiteStore(database().string()).appMappings();
            if (const auto found = mappings.find(bundleID); found != mappings.end())
                return found->second;
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    std::optional<AppCore::Recording> savedTake(const std::string& text) const
    {
        try {
            for (auto& recording : Store::SQLiteStore(database().string()).allRecordings()) {
                if (recording.kind == AppCore::Recording::Kind::dictation && recording.transcript == text)
                    return recording;
            }
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }

    // The ghost's window: the program's smallest viewable one.
    static GhostX11::Window ghostWindowOf(const ProgramRun& app)
    {
        GhostX11::Window found = 0;
        PlatformTests::waitUntil([&] {
            long smallest = 0;
            found = 0;
            for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
                if (!GhostX11::readBack(window).viewable)
                    continue;
                const auto frame = GhostX11::geometry(window);
                const long area = static_cast<long>(frame.width) * frame.height;
                if (found == 0 || area < smallest) {
                    found = window;
                    smallest = area;
                }
            }
            return found != 0;
        });
        return found;
    }

    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
};

} // namespace

TEST_F(EndToEndModes, ANewModeMadeTheDefaultOfTheWindowsAppShapesTheNextTakeAndTheGhostsMenuOpensTheSection)
{
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    // The window's app id as mode resolution reads it.
    Platform::X11FrontmostApplicationSource frontmost(std::make_shared<Support::ManualMainQueue>());
    std::string appID;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto front = frontmost.frontmost();
        appID = front ? front->identifier.value_or(std::string()) : std::string();
        return !appID.empty();
    }));

    const auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(click(*app, "Modes", "push button")) << log();
    ASSERT_TRUE(showsModesPage(*app)) << log();
    EXPECT_TRUE(waitForControl(*app, "Clean-up", "heading"));
    savePicture("modes-page-opened");

    // "New mode": the editor opens on "New Mode".
    ASSERT_TRUE(click(*app, "New mode", "push button"));
    ASSERT_TRUE(waitForControl(*app, "New Mode", "heading")) << log();
    ASSERT_TRUE(click(*app, "Name"));
    tap("a", "Control_L");
    type("Ship log");
    ASSERT_TRUE(click(*app, "Instructions"));
    type("Write it as a short ship log entry. " + marker);
    // A full rewrite, so the take always goes to the service's model.
    ASSERT_TRUE(click(*app, "Heavy \u2014 full rewrite", "push button"));
    ASSERT_TRUE(waitForControl(*app, "Ship log", "heading"));
    savePicture("modes-editor-ship-log");
    ASSERT_TRUE(click(*app, "Save", "push button"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto mode = storedMode("Ship log");
        return mode && mode->template_.find(marker) != std::string::npos && mode->weight == AppCore::ModeWeight::heavy;
    })) << log();
    const auto shipLog = storedMode("Ship log");
    ASSERT_TRUE(shipLog);

    // The window's application takes the mode.
    ASSERT_TRUE(click(*app, "Add app\u2026 (app id)"));
    type(appID);
    ASSERT_TRUE(click(*app, "Add", "push button"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return storedMapping(appID) == shipLog->id; })) << log();
    EXPECT_TRUE(waitForControl(*app, "Remove " + appID, "push button"));
    savePicture("modes-ship-log-with-app");

    // Ctrl+W hides the hub; the take goes into the window.
    tap("w", "Control_L");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, "Your modes."); }, std::chrono::seconds(15)));
    ASSERT_TRUE(field.waitUntilFocused());
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");
    EXPECT_EQ(field.waitForText(rewrittenSentence), rewrittenSentence) << log();
    bool asked = false;
    for (const auto& body : api->chatBodies())
        asked = asked || body.find(marker) != std::string::npos;
    for (const auto& message : api->responseCreates())
        asked = asked || message.find(marker) != std::string::npos;
    EXPECT_TRUE(asked) << "the rewrite request carries the mode's instructions";
    std::optional<AppCore::Recording> take;
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return (take = savedTake(rewrittenSentence)).has_value(); })) << log();
    if (take) {
        EXPECT_EQ(take->modeUsed, "Ship log");
        EXPECT_EQ(take->appTarget, appID);
    }

    // The ghost's menu: from the bottom, Quit, the copy, "Record call", then "Modes…" (screen
    // sharing, greyed on this desktop, is passed over).
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U);
    const auto frame = GhostX11::geometry(ghost);
    GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height * 3 / 5, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    savePicture("modes-ghost-menu");
    for (int up = 0; up < 4; ++up) {
        tap("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    tap("Return");
    EXPECT_TRUE(showsModesPage(*app)) << log();
    EXPECT_TRUE(waitForControl(*app, "Ship log", "heading")) << "the page kept its selection";
    savePicture("modes-from-ghost-menu");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndModesTests
