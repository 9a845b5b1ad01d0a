// The real program on a private desktop: a talk-key take from a virtual microphone into a GTK
// text field, through a local stand-in for the speech API, saved in the database; and a second
// start that hands its URL to the first.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/AccessibleControls.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/SingleInstance.h"
#include "Platform/TestServicesEnvironment.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Store/SQLiteStore.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::occurrences;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
using PlatformTests::findAccessibleControl;
using Support::Json::json;
using TestPeers::LocalWebSocketServer;

const std::string spokenText = "so the quarterly numbers look good send them to the team";
const std::string transcript = FakeSpeechService::defaultTranscript;
const std::string enhanced = FakeSpeechService::defaultEnhanced;

[[maybe_unused]] ::testing::Environment* const services = ::testing::AddGlobalTestEnvironment(
    new PlatformTests::TestServicesEnvironment(CorvelleAppTests::programDesktop()));

// What one realtime connection carried: its session updates, the bytes of audio appended and
// the commits, in the order the client sent them.
struct SocketTraffic {
    std::vector<json> sessionUpdates;
    std::size_t appendedBytes = 0;
    int appends = 0;
    int commits = 0;
    bool appendAfterCommit = false;
};

SocketTraffic trafficOf(const LocalWebSocketServer& server, std::size_t connection)
{
    SocketTraffic traffic;
    for (const auto& message : server.messages(connection)) {
        const auto parsed = json::parse(message.data, nullptr, false);
        const std::string kind = parsed.is_object() ? parsed.value("type", "") : "";
        if (kind == "session.update") {
            traffic.sessionUpdates.push_back(parsed);
        } else if (kind == "input_audio_buffer.append") {
            const std::string audio = parsed.value("audio", "");
            const auto padding = static_cast<std::size_t>(
                std::count(audio.end() - std::min<std::size_t>(2, audio.size()), audio.end(), '='));
            traffic.appendedBytes += audio.size() / 4 * 3 - padding;
            ++traffic.appends;
            traffic.appendAfterCommit = traffic.appendAfterCommit || traffic.commits > 0;
        } else if (kind == "input_audio_buffer.commit") {
            ++traffic.commits;
        }
    }
    return traffic;
}

int runCommand(const std::string& command)
{
    return std::system(command.c_str());
}

// How many record streams the process has open on the sound server now.
int recordStreamsOf(pid_t process)
{
    const std::string own = "application.process.id = \"" + std::to_string(process) + "\"";
    const std::string listed = TestSupport::commandOutput("pactl list source-outputs");
    int count = 0;
    for (auto at = listed.find(own); at != std::string::npos; at = listed.find(own, at + own.size())) {
        ++count;
    }
    return count;
}

// The desktop's clipboard, read as another client would.
std::string clipboardText()
{
    std::string text;
    if (FILE* pipe = ::popen("xclip -selection clipboard -o 2>/dev/null", "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return text;
}

// Every accessible object of the program, one per line, for a failure's message.
std::string describeControls(pid_t pid)
{
    std::ostringstream text;
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        text << control.role << " '" << control.name << "' at " << control.x << "," << control.y << " " << control.width
             << "x" << control.height << "\n";
    }
    return text.str();
}

// Where a test's pictures go: CORVELLE_TEST_PICTURES when set, else `folder`.
std::filesystem::path picturesIn(const std::filesystem::path& folder)
{
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    return pictures != nullptr ? std::filesystem::path(pictures) : folder;
}

// An accessible control of the program's windows, once it shows.
// The hub's first window is made when first asked for: on two loaded cores its sidebar can take
// longer than the usual ten seconds to reach the accessibility bus.
std::optional<PlatformTests::AccessibleControl> waitForControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role = std::nullopt)
{
    std::optional<PlatformTests::AccessibleControl> found;
    PlatformTests::waitUntil(
        [&] {
            found = PlatformTests::findAccessibleControl(pid, name, role);
            return found.has_value();
        },
        std::chrono::seconds(30));
    return found;
}

namespace GhostX11 = PlatformTests::GhostX11;

// Where the keyboard is: the active window, the X input focus and the focused accessible element,
// read from this process as any other client of the desktop would.
class KeyboardWhereabouts {
public:
    KeyboardWhereabouts()
        : frontmost_(std::make_shared<Platform::X11FrontmostApplicationSource>(queue_))
        , tree_(std::make_shared<Platform::AtspiAccessibilityTree>(queue_, frontmost_))
    {
    }

    struct Reading {
        GhostX11::Window active = 0;
        GhostX11::Window focus = 0;
        std::shared_ptr<DictationCore::AccessibleElement> element;
    };
    Reading read()
    {
        queue_->drain();
        return { GhostX11::activeWindow(), GhostX11::inputFocus(), tree_->focusedElement() };
    }
    // The reading is the field's: the same windows as `field`, and the same accessible element,
    // an entry of the field's process.
    static ::testing::AssertionResult sameAs(const Reading& now, const Reading& field, pid_t fieldProcess)
    {
        if (now.active != field.active || now.focus != field.focus) {
            return ::testing::AssertionFailure() << "active window " << now.active << " (was " << field.active
                                                 << "), input focus " << now.focus << " (was " << field.focus << ")";
        }
        if (!now.element || !field.element || !now.element->isSameElement(*field.element)) {
            return ::testing::AssertionFailure() << "the focused accessible element is another one";
        }
        if (now.element->processId() != fieldProcess) {
            return ::testing::AssertionFailure() << "the focused element is not the field's process's";
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::shared_ptr<Support::ManualMainQueue> queue_ = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost_;
    std::shared_ptr<Platform::AtspiAccessibilityTree> tree_;
};

// The program's ghost: its one client window on the desktop, once it is on screen.
GhostX11::Window ghostWindowOf(const ProgramRun& app)
{
    GhostX11::Window found = 0;
    PlatformTests::waitUntil([&] {
        const auto windows = GhostX11::windowsOfProcess(app.processId());
        found = windows.size() == 1 && GhostX11::readBack(windows.front()).viewable ? windows.front() : 0;
        return found != 0;
    });
    return found;
}

// The pixels of the bubble's pill: near white, in the top quarter of the ghost's window, over the
// desktop's black.
int bubblePixels(const GhostX11::Screenshot& shot, const GhostX11::Geometry& ghost)
{
    int count = 0;
    for (int y = std::max(ghost.y, 0); y < ghost.y + ghost.height / 4 && y < shot.height; ++y) {
        for (int x = std::max(ghost.x, 0); x < ghost.x + ghost.width && x < shot.width; ++x) {
            const auto pixel = shot.at(x, y);
            count += ((pixel >> 16) & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0 && (pixel & 0xFF) > 0xE0 ? 1 : 0;
        }
    }
    return count;
}

void savePicture(const GhostX11::Screenshot& shot, const std::filesystem::path& path)
{
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            image.setPixel(x, y, 0xFF000000 | shot.at(x, y));
        }
    }
    image.save(QString::fromStdString(path.string()));
    std::cout << "picture: " << path.string() << "\n";
}

class EndToEndDictation : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        speech = folder / "speech16.wav";
        for (const char* name : { "config/Corvelle", "data", "runtime" }) {
            std::filesystem::create_directories(folder / name);
        }
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        environment
            = { "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
                  "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0" };
        ASSERT_EQ(runCommand("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                             "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        const auto raw = folder / "speech.wav";
        ASSERT_EQ(runCommand("espeak-ng -s " + std::to_string(wordsPerMinute) + " -w '" + raw.string() + "' '"
                      + spokenText + "' && sox '" + raw.string()
                      + "' -r 16000 -c 1 '" + speech.string() + "'"),
            0);
    }

    // Serves the speech API, which hears `take`, and points the program's settings at it.
    void serve(FakeSpeechService::Realtime realtime, FakeSpeechService::Take take = { transcript, enhanced })
    {
        api = std::make_unique<FakeSpeechService>(realtime, std::move(take));
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";
    }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    // The program, started on the desktop with its talk key armed over the focused GTK field.
    std::unique_ptr<ProgramRun> launchOver(PlatformTests::TestTextWindow& window)
    {
        EXPECT_TRUE(window.waitUntilFocused());
        auto app
            = std::make_unique<ProgramRun>(std::vector<std::string> { "--byok" }, environment, folder / "corvelle.log");
        EXPECT_TRUE(app->started());
        EXPECT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
        EXPECT_TRUE(app->logContains("Corvelle transport: LIVE (OpenAI)"));
        EXPECT_TRUE(window.waitUntilFocused());
        return app;
    }

    // The user holds the talk key and speaks into the microphone, with a breath before and after.
    // `whileHeld`, when given, runs after the speech, before the key goes up.
    void dictate(const std::function<void()>& whileHeld = {})
    {
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(runCommand("paplay -d micfeed '" + speech.string() + "'"), 0);
        if (whileHeld) {
            whileHeld();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PlatformTests::releaseKey("Super_R");
    }

    bool waitForSavedDictation(const std::string& text) const
    {
        const auto database = folder / "data" / "Corvelle" / "quorrel.sqlite";
        return PlatformTests::waitUntil([&] {
            try {
                Store::SQLiteStore store(database.string());
                for (const auto& recording : store.allRecordings()) {
                    if (recording.kind == AppCore::Recording::Kind::dictation && recording.transcript == text) {
                        return true;
                    }
                }
            } catch (const std::exception&) {
            }
            return false;
        });
    }

    // The program's timing line of the finished take.
    std::string timingLine() const
    {
        std::string line;
        PlatformTests::waitUntil([&] {
            std::istringstream lines(log());
            for (std::string next; std::getline(lines, next);) {
                if (next.find("Corvelle dictation timing ") != std::string::npos) {
                    line = next;
                    return true;
                }
            }
            return false;
        });
        return line;
    }

    // The realtime transcription connections that carried audio.
    std::vector<std::size_t> connectionsWithAudio() const
    {
        std::vector<std::size_t> found;
        for (const auto& upgrade : api->socket().upgrades()) {
            if (upgrade.target == "/v1/realtime?intent=transcription"
                && trafficOf(api->socket(), upgrade.connection).appends > 0) {
                found.push_back(upgrade.connection);
            }
        }
        return found;
    }

    TestSupport::ScratchFolder scratch_ { "e2e" };
    std::filesystem::path folder;
    std::filesystem::path speech;
    // How fast the user speaks the take's words (espeak's default unless a suite says otherwise).
    int wordsPerMinute = 175;
    std::unique_ptr<FakeSpeechService> api;
    std::vector<std::string> environment;
};

TEST_F(EndToEndDictation, AHeldTalkKeyStreamsTheSpeechAndPutsTheCleanedUpTextIntoTheFocusedFieldAndTheDatabase)
{
    serve(FakeSpeechService::Realtime::speaks);
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    // The ghost shows at the right edge, without its bubble, and the keyboard stays the field's.
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();
    const auto frame = GhostX11::geometry(ghost);
    EXPECT_GE(frame.x + frame.width, GhostX11::screenshot().width) << "at the right edge";
    KeyboardWhereabouts keyboard;
    const auto field = keyboard.read();
    ASSERT_TRUE(field.element);
    EXPECT_EQ(field.element->processId(), window.processId());
    EXPECT_EQ(bubblePixels(GhostX11::screenshot(), frame), 0);
    // Idle after its launch, the program has loaded nothing of Qt Quick.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(app->logContains("Corvelle views: loaded")) << log();
    EXPECT_FALSE(app->logContains("Corvelle panels: first Qt Quick window warmed")) << log();

    int heardBubble = 0;
    dictate([&] {
        // While the key is held the ghost listens with its bubble open.
        GhostX11::Screenshot shot;
        PlatformTests::waitUntil([&] {
            shot = GhostX11::screenshot();
            return bubblePixels(shot, GhostX11::geometry(ghost)) > 100;
        });
        heardBubble = bubblePixels(shot, GhostX11::geometry(ghost));
        const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
        savePicture(
            shot, std::filesystem::path(pictures != nullptr ? pictures : folder.c_str()) / "e2e-ghost-listening.png");
        EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), field, window.processId()));
        // A click on the ghost's body, below its eyes, goes to the ghost, and the keyboard does
        // not move.
        const auto now = GhostX11::geometry(ghost);
        const int x = now.x + now.width / 2;
        const int y = now.y + now.height / 2 + 10;
        GhostX11::movePointer(x, y);
        EXPECT_EQ(GhostX11::topLevelUnderPointer(), GhostX11::topLevelOf(ghost));
        GhostX11::click(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), field, window.processId()));
    });
    EXPECT_GT(heardBubble, 100) << "the bubble above the listening ghost";

    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log() << app->stacks();
    EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();
    EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), field, window.processId()));

    // The take went by the stream: its final text came from the socket, no upload was made.
    const auto timing = timingLine();
    EXPECT_NE(timing.find(" path=stream "), std::string::npos) << log();
    EXPECT_TRUE(app->logContains("Corvelle realtime finish path=final grace=0")) << log();
    EXPECT_FALSE(app->logContains("Corvelle streaming fell back to batch"));
    EXPECT_EQ(api->transcriptions.load(), 0);
    EXPECT_EQ(api->chats.load() + api->responses.load(), 1);

    // One transcription session carried the take: configured by the dictation transcriber (after
    // the pool's own update when it was a warm one), seconds of 24 kHz audio, then one commit.
    const auto streamed = connectionsWithAudio();
    ASSERT_EQ(streamed.size(), 1U) << log();
    const auto traffic = trafficOf(api->socket(), streamed.front());
    ASSERT_GE(traffic.sessionUpdates.size(), 1U);
    ASSERT_LE(traffic.sessionUpdates.size(), 2U);
    const auto& input = traffic.sessionUpdates.back()["session"]["audio"]["input"];
    EXPECT_EQ(traffic.sessionUpdates.back()["session"]["type"], "transcription");
    EXPECT_EQ(input["format"]["type"], "audio/pcm");
    EXPECT_EQ(input["format"]["rate"], 24000);
    EXPECT_EQ(input["transcription"]["model"], "gpt-4o-mini-transcribe");
    EXPECT_EQ(input["turn_detection"]["type"], "server_vad");
    // A warm session from the pool has had the pool's update before the transcriber's own.
    RecordProperty("session", traffic.sessionUpdates.size() == 2 ? "pooled" : "cold");
    EXPECT_GE(traffic.appendedBytes, 2U * 24000 * 2) << "appends=" << traffic.appends;
    EXPECT_EQ(traffic.appendedBytes % 2, 0U);
    EXPECT_EQ(traffic.commits, 1);
    EXPECT_FALSE(traffic.appendAfterCommit);

    // Once the user has paused after the take, the first Qt Quick window is paid for, so that a
    // later balloon shows at once; not while the take was being finished. The pause is the
    // program's own time, moved on rather than waited out.
    app->skipClock(CorvelleApp::CompanionPanels::warmUpQuietSeconds);
    ASSERT_TRUE(app->waitForLog("Corvelle panels: first Qt Quick window warmed in", std::chrono::seconds(40))) << log();
    EXPECT_LT(log().find("Corvelle dictation timing "), log().find("Corvelle views: loaded")) << log();

    // A second start hands its URL to the running copy and ends at once.
    ProgramRun second({ "voxlet://signin?th=e2e-token" }, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    EXPECT_TRUE(app->waitForLog("Corvelle deep-link received route=handoff"));
    EXPECT_FALSE(log().find("e2e-token") != std::string::npos);

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(app->logContains("Corvelle quit: flushed"));
}

// Words the user typed before the take: the take meets them with one space, and a second take
// meets the first one's full stop with one space too, as a careful typist would write them.
TEST_F(EndToEndDictation, TheWordsMeetTheTextBeforeTheCaretWithOneSpace)
{
    serve(FakeSpeechService::Realtime::speaks);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(runCommand("xdotool type --delay 30 START"), 0);
    ASSERT_EQ(window.waitForText("START"), "START");

    dictate();
    const std::string once = "START " + enhanced;
    EXPECT_EQ(window.waitForText(once), once) << log();
    EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();

    ASSERT_EQ(enhanced.back(), '.');
    dictate();
    const std::string twice = once + " " + enhanced;
    EXPECT_EQ(window.waitForText(twice), twice) << log();
}

// A clean-up whose reply strays from the spoken words: the field gets the words as spoken, the
// user is told so once, the panel offers the reply under its own title, and the take keeps its
// mode in the library.
TEST_F(EndToEndDictation, ACleanUpThatStraysTypesTheSpokenWordsSaysSoOnceAndOffersTheReply)
{
    const std::string strayed = "I'm sorry, but I cannot help with that request because it goes against the usage "
                                "policy of this service.";
    serve(FakeSpeechService::Realtime::speaks, { transcript, strayed });
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    dictate();
    EXPECT_EQ(window.waitForText(transcript), transcript) << log();
    const std::string notice = "Corvelle notice: Zib kept your own words — the clean-up changed too much.";
    EXPECT_TRUE(app->waitForLog(notice)) << log();
    EXPECT_TRUE(waitForControl(app->processId(), "The clean-up's version — not typed.")) << log();
    EXPECT_TRUE(waitForControl(app->processId(), strayed)) << "the reply is in the panel\n" << log();
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-refused-cleanup.png");
    EXPECT_TRUE(waitForSavedDictation(transcript)) << log();
    Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
    const auto recordings = store.allRecordings();
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_TRUE(recordings[0].modeUsed.has_value()) << "the take keeps its mode";
    const auto text = log();
    EXPECT_EQ(text.find(notice), text.rfind(notice)) << "said once";
    EXPECT_EQ(text.find(strayed), std::string::npos) << "the reply is not typed or logged";
}

// The first take after the program starts, into a window that had the focus before it did (so the
// program heard no focus event of it), crowded with hundreds of buttons above its field: the field
// is found and takes the text through accessibility; a focused button is found as a button and
// gets no key (a space would press it), the take staying in the library.
class EndToEndFirstTakeAfterLaunch : public EndToEndDictation {
protected:
    void takeIntoACrowdedWindow(bool buttonFocused)
    {
        serve(FakeSpeechService::Realtime::speaks);
        ::setenv("CORVELLE_TEXT_WINDOW_CROWD", "450", 1);
        if (buttonFocused) {
            ::setenv("CORVELLE_TEXT_WINDOW_FOCUS_BUTTON", "1", 1);
        }
        PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk, "org.corvelle.CrowdedWindow");
        ::unsetenv("CORVELLE_TEXT_WINDOW_CROWD");
        ::unsetenv("CORVELLE_TEXT_WINDOW_FOCUS_BUTTON");
        const auto app = launchOver(window);
        ASSERT_FALSE(HasFailure());

        dictate();

        EXPECT_NE(timingLine(), "") << log();
        if (buttonFocused) {
            EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();
            EXPECT_EQ(readFile(window.reportFile() + ".presses"), "") << "the button was pressed\n" << log();
            EXPECT_EQ(window.text(), "");
        } else {
            EXPECT_EQ(window.waitForText(enhanced), enhanced) << log();
            EXPECT_TRUE(app->logContains("Corvelle insert session=ax ")
                || app->logContains("Corvelle insert path=ax-verified "))
                << log();
        }
        EXPECT_FALSE(app->logContains("path=typed")) << log();
        EXPECT_FALSE(app->logContains("Corvelle focus role=nil")) << log();

        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    }
};

TEST_F(EndToEndFirstTakeAfterLaunch, FindsTheFocusedFieldAndInsertsThroughAccessibility)
{
    takeIntoACrowdedWindow(false);
}

TEST_F(EndToEndFirstTakeAfterLaunch, FindsTheFocusedButtonAndTypesNoKeyIntoIt)
{
    takeIntoACrowdedWindow(true);
}

TEST_F(EndToEndDictation, ARefusedRealtimeSocketSendsTheTakeAsOneUploadAndTheTextStillLands)
{
    serve(FakeSpeechService::Realtime::refused);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    dictate();

    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log() << app->stacks();
    EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();

    const auto timing = timingLine();
    EXPECT_NE(timing.find(" path=batch "), std::string::npos) << log();
    EXPECT_TRUE(app->logContains("Corvelle streaming fell back to batch")) << log();
    EXPECT_EQ(api->transcriptions.load(), 1);
    EXPECT_EQ(api->chats.load(), 1);
    EXPECT_EQ(api->responses.load(), 0);
    // The program did ask for the socket, and was turned away.
    const auto upgrades = api->socket().upgrades();
    EXPECT_TRUE(std::any_of(upgrades.begin(), upgrades.end(),
        [](const auto& upgrade) { return upgrade.target == "/v1/realtime?intent=transcription"; }));
    EXPECT_TRUE(connectionsWithAudio().empty());

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// The speech service failing during a take, on either route: the take is saved with its audio, the
// notice says why, and once the service is back another transcription offers the text in the
// recovery panel (never typing it into the field in front), whose Copy puts it on the clipboard,
// and saves it into the take.
struct ServiceFailureCase {
    const char* name;
    FakeSpeechService::Realtime realtime;
    // none: the service goes down (stops listening) while the key is held.
    FakeSpeechService::Failure failure;
    const char* notice;
};

std::ostream& operator<<(std::ostream& out, const ServiceFailureCase& c)
{
    return out << c.name;
}

class EndToEndServiceFailure : public EndToEndDictation, public ::testing::WithParamInterface<ServiceFailureCase> {
protected:
    using Failure = FakeSpeechService::Failure;

    // The same words, spoken briskly: a failed take needs seconds of audio, not a slow speaker.
    EndToEndServiceFailure() { wordsPerMinute = 230; }

    // The saved dictations, read from the program's database.
    std::vector<AppCore::Recording> savedDictations() const
    {
        std::vector<AppCore::Recording> found;
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            for (const auto& recording : store.allRecordings()) {
                if (recording.kind == AppCore::Recording::Kind::dictation) {
                    found.push_back(recording);
                }
            }
        } catch (const std::exception&) {
        }
        return found;
    }

    // Asks the running program what a click on the failure's notice asks.
    void clickRetryOnTheNotice(const ProgramRun& app) const
    {
        const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
        // The notice's first balloon makes the program's first Qt Quick window, which keeps its
        // UI thread busy for a moment on a loaded machine: the hand-off is tried again meanwhile.
        auto handOff = Platform::SingleInstance::HandOff::noInstance;
        PlatformTests::waitUntil([&] {
            handOff = Platform::SingleInstance::handOff(socket, { "debug retranscribe" });
            return handOff == Platform::SingleInstance::HandOff::delivered;
        });
        EXPECT_EQ(handOff, Platform::SingleInstance::HandOff::delivered)
            << "the program " << (::kill(app.processId(), 0) == 0 ? "runs" : "is gone") << "\n"
            << log() << app.stacks();
    }
};

TEST_P(EndToEndServiceFailure, KeepsTheTakeWithItsAudioSaysWhyAndTranscribesItAgainOnceTheServiceIsBack)
{
    const auto& c = GetParam();
    serve(c.realtime);
    const auto port = static_cast<std::uint16_t>(api->port());
    environment.push_back("CORVELLE_SPEECH_TIMEOUT_SECONDS=1.5");
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    // The service fails while the take is being spoken: a streamed take has its session open.
    dictate([&] {
        if (c.failure == Failure::none) {
            api->stop();
        } else {
            api->fail(c.failure);
        }
    });

    ASSERT_TRUE(
        app->waitForLog(std::string("Corvelle notice: ") + c.notice + " — your take is saved; click to try again."))
        << log();
    EXPECT_FALSE(app->logContains("didn't catch any words")) << log();
    EXPECT_EQ(window.text(), "");
    std::vector<AppCore::Recording> saved;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        saved = savedDictations();
        return !saved.empty();
    })) << log();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].transcript, "");
    ASSERT_TRUE(saved[0].audioRef);
    const std::filesystem::path audio = *saved[0].audioRef;
    EXPECT_EQ(audio.parent_path(), folder / "data" / "Corvelle" / "takes");
    struct stat info { };
    ASSERT_EQ(::stat(audio.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_GT(info.st_size, 16000 * 2); // seconds of speech
    ASSERT_EQ(::stat(audio.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The service is back.
    if (c.failure == Failure::none) {
        api = std::make_unique<FakeSpeechService>(c.realtime, port);
    } else {
        api->fail(Failure::none);
    }
    clickRetryOnTheNotice(*app);

    EXPECT_TRUE(app->waitForLog("Corvelle dictation kept reason=retranscribed")) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle balloon shown kind=recovery")) << log();
    // The panel says the text is the saved take's, not that a paste failed.
    EXPECT_TRUE(waitForControl(app->processId(), "Here's your saved take.")) << describeControls(app->processId());
    EXPECT_FALSE(findAccessibleControl(app->processId(), "Couldn't paste it here."));
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        saved = savedDictations();
        return saved.size() == 1 && saved[0].transcript == enhanced;
    })) << log();
    EXPECT_EQ(saved.at(0).audioRef, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(audio));
    EXPECT_NE(clipboardText(), enhanced) << "the clipboard waits for Copy";
    const auto copy = waitForControl(app->processId(), "Copy", "push button");
    ASSERT_TRUE(copy) << log();
    GhostX11::click(copy->centreX(), copy->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return clipboardText() == enhanced; }));
    EXPECT_EQ(window.text(), ""); // nothing typed into the window in front

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

using Realtime = FakeSpeechService::Realtime;
using Failure = FakeSpeechService::Failure;

INSTANTIATE_TEST_SUITE_P(EveryCauseOnBothRoutes, EndToEndServiceFailure,
    ::testing::Values(ServiceFailureCase { "streamedServiceDown", Realtime::speaks, Failure::none,
                          "Zib can't reach the speech service" },
        ServiceFailureCase {
            "batchServiceDown", Realtime::refused, Failure::none, "Zib can't reach the speech service" },
        ServiceFailureCase {
            "streamedServerError", Realtime::speaks, Failure::serverError, "The speech service failed" },
        ServiceFailureCase { "batchServerError", Realtime::refused, Failure::serverError, "The speech service failed" },
        ServiceFailureCase {
            "streamedKeyRefused", Realtime::speaks, Failure::keyRefused, "The speech service refused Zib's key" },
        ServiceFailureCase {
            "batchKeyRefused", Realtime::refused, Failure::keyRefused, "The speech service refused Zib's key" },
        ServiceFailureCase { "streamedUploadCut", Realtime::speaks, Failure::cutsUpload,
            "Zib lost the connection to the speech service" },
        ServiceFailureCase {
            "batchUploadCut", Realtime::refused, Failure::cutsUpload, "Zib lost the connection to the speech service" },
        ServiceFailureCase {
            "streamedStall", Realtime::speaks, Failure::stalls, "The speech service didn't answer in time" },
        ServiceFailureCase {
            "batchStall", Realtime::refused, Failure::stalls, "The speech service didn't answer in time" }),
    [](const ::testing::TestParamInfo<ServiceFailureCase>& info) { return std::string(info.param.name); });

// A take whose transcription failed waits in the hub's library as "Not transcribed yet"; with the
// notice left alone and the service back, the row's "Try again" runs the notice's retry: the text
// goes into the row and the recovery panel, never into the window in front.
TEST_F(EndToEndDictation, ATakeSavedWithoutTextWaitsInTheLibraryAndItsTryAgainTranscribesIt)
{
    serve(FakeSpeechService::Realtime::speaks);
    environment.push_back("CORVELLE_SPEECH_TIMEOUT_SECONDS=1.5");
    environment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    environment.push_back("CV_DEBUG_SIGHUB=1");
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());
    dictate([&] { api->fail(FakeSpeechService::Failure::serverError); });
    ASSERT_TRUE(app->waitForLog("Corvelle notice: The speech service failed — your take is saved; click to try again."))
        << log();
    api->fail(FakeSpeechService::Failure::none);

    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    const auto library = waitForControl(app->processId(), "Library", "push button");
    ASSERT_TRUE(library) << describeControls(app->processId());
    GhostX11::click(library->centreX(), library->centreY());
    ASSERT_TRUE(waitForControl(app->processId(), "Not transcribed yet", "push button"))
        << describeControls(app->processId());
    const auto again = waitForControl(app->processId(), "Try again", "push button");
    ASSERT_TRUE(again) << describeControls(app->processId());
    const auto pictures = std::getenv("CORVELLE_TEST_PICTURES");
    savePicture(GhostX11::screenshot(),
        std::filesystem::path(pictures != nullptr ? pictures : folder.c_str()) / "library-waiting-take-day.png");
    GhostX11::click(again->centreX(), again->centreY());

    EXPECT_TRUE(app->waitForLog("Corvelle dictation kept reason=retranscribed")) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle balloon shown kind=recovery")) << log();
    EXPECT_TRUE(waitForControl(app->processId(), "Here's your saved take.")) << describeControls(app->processId());
    EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();
    EXPECT_TRUE(waitForControl(app->processId(), enhanced, "push button")) << describeControls(app->processId());
    EXPECT_FALSE(findAccessibleControl(app->processId(), "Not transcribed yet"));
    EXPECT_EQ(window.text(), ""); // nothing typed into the window in front

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

TEST_F(EndToEndDictation, ADatabaseThatCannotBeOpenedIsSaidOnceAndLeftAsItWas)
{
    serve(FakeSpeechService::Realtime::refused);
    const auto database = folder / "data" / "Corvelle" / "quorrel.sqlite";
    std::filesystem::create_directories(database.parent_path());
    const std::string garbage = "this is not a database, it is a note the user keeps here\n";
    std::ofstream(database) << garbage;
    const auto before = std::filesystem::last_write_time(database);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    const std::string notice = "Corvelle notice: Zib can't open its library, so takes aren't being kept — the file is "
        + database.string() + ".";
    EXPECT_TRUE(app->waitForLog(notice)) << log();
    // Raised before the ghost was on screen, the notice waited for it and then showed.
    EXPECT_TRUE(app->waitForLog("Corvelle mic-notice path=shown")) << log();
    EXPECT_FALSE(app->logContains("Corvelle mic-notice path=no-anchor")) << log();
    // The takes of this run still work; the notice is not repeated for them.
    dictate();
    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log() << app->stacks();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);

    EXPECT_EQ(occurrences(log(), notice), 1u);
    EXPECT_EQ(readFile(database), garbage);
    EXPECT_EQ(std::filesystem::last_write_time(database), before);
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-wal"));
}

// A hand edit left a stray comma in settings.json: the program moves the file aside, starts from
// the defaults and says so once at launch; the next launch finds a readable file and says nothing.
TEST_F(EndToEndDictation, AnUnreadableSettingsFileIsMovedAsideAndSaidOnce)
{
    const auto settings = folder / "config" / "Corvelle" / "settings.json";
    const std::string edited = "{\"speech.api.baseURL\": \"http://127.0.0.1:1/v1\", \"ghost.scale\": 1.2,}\n";
    std::ofstream(settings) << edited;
    const auto launch = [&] {
        auto app = std::make_unique<ProgramRun>(std::vector<std::string> { "--mock" }, environment, folder / "corvelle.log");
        EXPECT_TRUE(app->started());
        EXPECT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
        return app;
    };
    auto app = launch();
    ASSERT_FALSE(HasFailure());
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(settings.parent_path()))
        if (entry.path().filename().string().starts_with("settings.json.unreadable-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << log();
    EXPECT_EQ(readFile(aside[0]), edited) << "the user's values stay on disk";
    const std::string notice = "Corvelle notice: Zib couldn't read its settings, so it started from the defaults "
                               "\u2014 the old file is kept as "
        + aside[0].string() + ".";
    EXPECT_TRUE(app->waitForLog(notice)) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle mic-notice path=shown")) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);

    std::filesystem::remove(folder / "corvelle.log");
    app = launch();
    ASSERT_FALSE(HasFailure());
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_FALSE(app->logContains("Zib couldn't read its settings")) << log();
    EXPECT_EQ(readFile(aside[0]), edited);
}

// The program killed at a random point of each take, from the moment its key went up to well
// after its end: every take leaves its audio, or its text once that came, and each start offers
// every take still without text, whose retry then gives it its text. The kill window is cut into
// as many equal stretches as there are takes, and each take is killed at a random point of its
// own stretch, taken in a random order: no stretch of the window goes untried, and with 50 takes
// no two kills are more than 60 ms apart.
// CORVELLE_KILL_TAKES sets the number of takes (50 by default), CORVELLE_KILL_SEED the seed
// (random; printed).
class EndToEndTakeSurvival : public EndToEndDictation {
protected:
    std::uint64_t envNumber(const char* name, std::uint64_t fallback) const
    {
        const char* text = std::getenv(name);
        return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
    }

    std::unique_ptr<ProgramRun> launchLoggingTo(
        PlatformTests::TestTextWindow& window, const std::filesystem::path& logFile)
    {
        EXPECT_TRUE(window.waitUntilFocused());
        auto app = std::make_unique<ProgramRun>(std::vector<std::string> { "--byok" }, environment, logFile);
        EXPECT_TRUE(app->started());
        EXPECT_TRUE(app->waitForLog("Corvelle talk key armed")) << readFile(logFile);
        EXPECT_TRUE(window.waitUntilFocused());
        return app;
    }

    // The id of the take the log names as kept at its release.
    static std::optional<std::string> pendingTakeIn(const std::string& text)
    {
        const std::string marker = "Corvelle dictation take pending id=";
        const auto at = text.rfind(marker);
        if (at == std::string::npos) {
            return std::nullopt;
        }
        const auto end = text.find('\n', at);
        return text.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
    }

    std::optional<AppCore::Recording> recordingOf(const std::string& id) const
    {
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            return store.recording(id);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

TEST_F(EndToEndTakeSurvival, AKillAtAnyPointOfATakeLeavesItsAudioAndTheNextStartOffersIt)
{
    const auto takes = std::max(1, static_cast<int>(envNumber("CORVELLE_KILL_TAKES", 50)));
    const std::uint64_t seed = envNumber("CORVELLE_KILL_SEED", std::random_device()());
    std::cout << "CORVELLE_KILL_SEED=" << seed << " replays this run\n";
    std::mt19937_64 random(seed);
    constexpr int killWindowMs = 1500;
    std::vector<int> stretches(static_cast<std::size_t>(takes));
    std::iota(stretches.begin(), stretches.end(), 0);
    std::shuffle(stretches.begin(), stretches.end(), random);
    // The moment of the kill after the release, within the take's own stretch of the window.
    const auto killAfterMs = [&](int take) {
        const int stretch = stretches[static_cast<std::size_t>(take - 1)];
        const int from = stretch * killWindowMs / takes;
        const int to = std::max(from, (stretch + 1) * killWindowMs / takes - 1);
        return std::uniform_int_distribution<int>(from, to)(random);
    };

    serve(FakeSpeechService::Realtime::speaks);
    // A service about as slow as a real one, so that most kills land inside a take.
    api->setReplyTimes({ .transcription = std::chrono::milliseconds(600), .rewrite = std::chrono::milliseconds(500) });
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    const auto shortSpeech = folder / "short16.wav";
    ASSERT_EQ(runCommand("espeak-ng -w '" + (folder / "short.wav").string() + "' 'send it today' && sox '"
                  + (folder / "short.wav").string() + "' -r 16000 -c 1 '" + shortSpeech.string() + "'"),
        0);
    const auto takesFolder = folder / "data" / "Corvelle" / "takes";
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);

    std::vector<std::string> withoutText;
    int finished = 0;
    for (int take = 1; take <= takes; ++take) {
        SCOPED_TRACE("take " + std::to_string(take));
        const auto logFile = folder / ("take-" + std::to_string(take) + ".log");
        const auto app = launchLoggingTo(window, logFile);
        ASSERT_FALSE(HasFailure()) << readFile(logFile);
        if (!withoutText.empty()) {
            EXPECT_TRUE(
                app->waitForLog("Corvelle dictation stranded takes count=" + std::to_string(withoutText.size())))
                << readFile(logFile);
            // The offer's notice is the launch's first Qt Quick window, made on the UI thread,
            // which also waits for the render thread's first frame; a press meanwhile is answered
            // late. The take starts once the notice is drawn.
            EXPECT_TRUE(PlatformTests::waitUntil([&] {
                const auto windows = GhostX11::windowsOfProcess(app->processId());
                const auto shot = GhostX11::screenshot();
                const auto drawn = [&](GhostX11::Window window) {
                    if (!GhostX11::readBack(window).viewable) {
                        return false;
                    }
                    const auto at = GhostX11::geometry(window);
                    const int left = std::max(at.x, 0), top = std::max(at.y, 0);
                    const int right = std::min(at.x + at.width, shot.width) - 1;
                    const int bottom = std::min(at.y + at.height, shot.height) - 1;
                    return right > left && bottom > top
                        && shot.blackPixels(left, top, right, bottom) < (right - left + 1) * (bottom - top + 1);
                };
                // The ghost and the notice.
                return windows.size() >= 2 && std::all_of(windows.begin(), windows.end(), drawn);
            })) << readFile(logFile);
        }

        const int streamsBefore = recordStreamsOf(app->processId());
        PlatformTests::pressKey("Super_R");
        // The words go in once the program records: its take opens a stream on the microphone
        // when the press reaches its UI thread, which on two busy cores may be well after the
        // key went down. Words played before then reach no one, and the take is a deaf one.
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return recordStreamsOf(app->processId()) > streamsBefore; }))
            << readFile(logFile);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_EQ(runCommand("paplay -d micfeed '" + shortSpeech.string() + "'"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        PlatformTests::releaseKey("Super_R");
        std::optional<std::string> id;
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return (id = pendingTakeIn(readFile(logFile))).has_value(); }))
            << readFile(logFile);
        const int delay = killAfterMs(take);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(app->processId(), SIGKILL);
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(10)), 128 + SIGKILL);

        const auto audio = takesFolder / (*id + ".wav");
        const auto recording = recordingOf(*id);
        const auto xray = readFile(logFile).find("release_to_done=");
        std::cout << "take " << take << ": killed " << delay << " ms after its release, "
                  << (xray == std::string::npos ? std::string("before its end")
                                                : "after its end (" + readFile(logFile).substr(xray, 24) + ")")
                  << "\n";
        if (recording && !recording->transcript.empty()) {
            ++finished;
        } else {
            // The audio is all there is of it: whole, whatever the moment of the kill.
            std::error_code error;
            EXPECT_GT(std::filesystem::file_size(audio, error), 16000u) << "killed " << delay << " ms after release";
            EXPECT_FALSE(error) << "no audio of the take killed " << delay << " ms after release\n"
                                << readFile(logFile);
            withoutText.push_back(*id);
        }
    }
    std::cout << takes << " takes: " << finished << " finished before the kill, " << withoutText.size()
              << " left without text\n";

    // The next start offers every one of them; the notice's click gives each its text. No kill
    // lands in a retry: the service answers them at once.
    api->setReplyTimes({});
    const auto logFile = folder / "after.log";
    const auto app = launchLoggingTo(window, logFile);
    ASSERT_FALSE(HasFailure());
    if (!withoutText.empty()) {
        ASSERT_TRUE(app->waitForLog("Corvelle dictation stranded takes count=" + std::to_string(withoutText.size())))
            << readFile(logFile);
        ASSERT_EQ(Platform::SingleInstance::handOff(
                      folder / "runtime" / "corvelle" / "instance.socket", { "debug retry-saved" }),
            Platform::SingleInstance::HandOff::delivered);
        EXPECT_TRUE(PlatformTests::waitUntil(
            [&] {
                return std::all_of(withoutText.begin(), withoutText.end(), [&](const std::string& id) {
                    const auto recording = recordingOf(id);
                    return recording && recording->transcript == enhanced && !recording->audioRef;
                });
            },
            std::chrono::seconds(60)))
            << readFile(logFile);
        EXPECT_TRUE(app->waitForLog("Corvelle balloon shown kind=recovery")) << readFile(logFile);
    }
    // Nothing is left in the take folder once every take has its text.
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        std::error_code error;
        return std::filesystem::is_empty(takesFolder, error) || error;
    })) << readFile(logFile);
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// A program quit after a take and started again in the same folder takes the talk key as the
// first run did: the second run's take lands and is saved beside the first one's.
TEST_F(EndToEndTakeSurvival, ASecondRunInTheSameFolderTakesTheTalkKeyAgain)
{
    serve(FakeSpeechService::Realtime::speaks);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto countSaved = [&] {
        std::size_t count = 0;
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            for (const auto& recording : store.allRecordings()) {
                count += recording.kind == AppCore::Recording::Kind::dictation && recording.transcript == enhanced;
            }
        } catch (const std::exception&) {
        }
        return count;
    };
    const auto describeSaved = [&] {
        std::string rows = "the library's takes:\n";
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            for (const auto& recording : store.allRecordings()) {
                rows += "  " + recording.id + " \"" + recording.transcript + "\"\n";
            }
        } catch (const std::exception& error) {
            rows += std::string("  (unreadable: ") + error.what() + ")\n";
        }
        return rows;
    };
    for (std::size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto logFile = folder / ("run-" + std::to_string(run) + ".log");
        const auto app = launchLoggingTo(window, logFile);
        ASSERT_FALSE(HasFailure()) << readFile(logFile);
        dictate();
        ASSERT_TRUE(app->waitForLog("Corvelle dictation timing ")) << readFile(logFile);
        EXPECT_TRUE(PlatformTests::waitUntil([&] { return countSaved() == run; }))
            << describeSaved() << readFile(folder / "run-1.log") << "----\n"
            << readFile(logFile);
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << readFile(logFile);
    }
}

// A GTK window whose focus is on a button: a window without any text field.
class ButtonWindow {
public:
    // `script` is a fixture window of the same form (READY_FILE as its argument).
    explicit ButtonWindow(const std::filesystem::path& folder, const char* script = CORVELLE_GTK_BUTTON_WINDOW,
        const std::vector<std::string>& options = {})
        : ready_(folder / "button-window.ready")
    {
        std::vector<std::string> arguments { "/usr/bin/python3", script, ready_.string() };
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~ButtonWindow() { close(); }
    ButtonWindow(const ButtonWindow&) = delete;
    ButtonWindow& operator=(const ButtonWindow&) = delete;

    bool waitUntilFocused() const
    {
        return pid_ > 0 && PlatformTests::waitUntil([&] { return std::filesystem::exists(ready_); });
    }
    // What the password window's entry holds.
    std::string passwordText() const { return readFile(ready_.string() + ".text"); }
    // The password window with its ordinary field first: what that field holds, whether the
    // password entry has the focus, and a move of the focus into it (the window's own Tab).
    std::string fieldText() const { return readFile(ready_.string() + ".field"); }
    bool passwordFocused() const { return readFile(ready_) == "focused"; }
    void focusPassword() const
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGUSR1);
        }
    }
    void close()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    std::filesystem::path ready_;
    pid_t pid_ = -1;
};

// The program's windows besides the ghost: the panels it shows.
std::vector<GhostX11::Window> panelWindowsOf(const ProgramRun& app, GhostX11::Window ghost)
{
    std::vector<GhostX11::Window> panels;
    for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
        if (window != ghost && GhostX11::readBack(window).viewable) {
            panels.push_back(window);
        }
    }
    return panels;
}

// The notepad that a take into the window of buttons, which has no text field, opens: its
// window once its controls show, or 0.
GhostX11::Window notepadForATakeInto(
    const ButtonWindow& buttons, const ProgramRun& app, GhostX11::Window ghost, const std::function<void()>& dictate)
{
    if (!buttons.waitUntilFocused()) {
        return 0;
    }
    dictate();
    if (!app.waitForLog("Corvelle notepad shown reopened=n")
        || !waitForControl(app.processId(), "Close notepad", "push button")) {
        std::cout << describeControls(app.processId()) << "\n";
        return 0;
    }
    const auto panels = panelWindowsOf(app, ghost);
    return panels.size() == 1 ? panels.front() : 0;
}

// The notes in the program's database.
std::vector<AppCore::Recording> savedNotes(const std::filesystem::path& folder)
{
    std::vector<AppCore::Recording> found;
    try {
        Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
        for (const auto& recording : store.allRecordings()) {
            if (recording.kind == AppCore::Recording::Kind::note) {
                found.push_back(recording);
            }
        }
    } catch (const std::exception&) {
    }
    return found;
}

TEST_F(EndToEndDictation, TextThatNoFieldTookFillsTheNotepadWhoseInsertAtCursorAndCloseReachTheFieldAndTheLibrary)
{
    serve(FakeSpeechService::Realtime::speaks);
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();
    const GhostX11::Window keyboardWindow = GhostX11::activeWindow();

    // A take into a window without any text field opens the notepad with it, saved as a note,
    // and leaves the keyboard where it was.
    ButtonWindow buttons(folder);
    ASSERT_TRUE(buttons.waitUntilFocused());
    GhostX11::Window buttonWindow = 0;
    PlatformTests::waitUntil([&] {
        buttonWindow = GhostX11::activeWindow();
        return buttonWindow != 0 && buttonWindow != keyboardWindow;
    });
    dictate();
    ASSERT_TRUE(app->waitForLog("Corvelle notepad shown reopened=n")) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto notes = savedNotes(folder);
        return notes.size() == 1 && notes[0].transcript == enhanced;
    })) << log();
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-notepad.png");
    ASSERT_TRUE(waitForControl(app->processId(), "Close notepad", "push button"))
        << log() << describeControls(app->processId());
    EXPECT_EQ(GhostX11::activeWindow(), buttonWindow) << "the notepad takes no focus";
    const auto panels = panelWindowsOf(*app, ghost);
    ASSERT_EQ(panels.size(), 1U);
    const GhostX11::Window notepad = panels.front();
    const auto frame = GhostX11::geometry(notepad);

    // A take into the GTK field lands there while the notepad is open.
    buttons.close();
    ASSERT_TRUE(field.waitUntilFocused());
    dictate();
    EXPECT_EQ(field.waitForText(enhanced), enhanced) << log();

    // A click into the editor makes the notepad the active window, and keys land in it.
    GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height / 2);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return GhostX11::activeWindow() == notepad; })) << log();
    for (const char* key : { "End", "space", "o", "k" }) {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }

    // Insert at cursor brings the field's window back and puts the note there.
    const auto insert = waitForControl(app->processId(), "Insert at cursor", "push button");
    ASSERT_TRUE(insert) << PlatformTests::accessibleControls(app->processId()).size();
    GhostX11::click(insert->centreX(), insert->centreY());
    // It meets the take already in the field with one space, after its full stop.
    const std::string note = enhanced + " ok";
    EXPECT_EQ(field.waitForText(enhanced + " " + note), enhanced + " " + note) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle notepad insert path=returned")) << log();

    // Closing saves the typing, and the model's title replaces the one taken from the text.
    const auto close = waitForControl(app->processId(), "Close notepad", "push button");
    ASSERT_TRUE(close);
    GhostX11::click(close->centreX(), close->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto notes = savedNotes(folder);
        return notes.size() == 1 && notes[0].transcript == note && notes[0].title
            && notes[0].title->find("quarterly numbers") != std::string::npos
            && notes[0].title->find("…") == std::string::npos;
    })) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return panelWindowsOf(*app, ghost).empty(); }));

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// Ctrl+Q in the notepad quits through the quit path, which saves what was typed into the note
// before the program ends.
TEST_F(EndToEndDictation, CtrlQInTheNotepadQuitsWithWhatWasTypedSavedInTheNote)
{
    serve(FakeSpeechService::Realtime::speaks);
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();

    ButtonWindow buttons(folder);
    const GhostX11::Window notepad = notepadForATakeInto(buttons, *app, ghost, [this] { dictate(); });
    ASSERT_NE(notepad, 0U);
    const auto frame = GhostX11::geometry(notepad);

    GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height / 2);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return GhostX11::activeWindow() == notepad; })) << log();
    for (const char* key : { "End", "space", "o", "k" }) {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }
    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey("q");
    PlatformTests::releaseKey("q");
    PlatformTests::releaseKey("Control_L");

    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    const auto notes = savedNotes(folder);
    ASSERT_EQ(notes.size(), 1U) << log();
    EXPECT_EQ(notes[0].transcript, enhanced + " ok") << log();
}

// A take while the caret is in the notepad's editor goes in at the caret, through Qt rather than
// through the accessibility bus into the program's own window, and its mode is resolved from the
// application the user was in before.
TEST_F(EndToEndDictation, ATakeWhileTheCaretIsInTheNotepadsEditorTypesThereWithTheModeOfTheAppBefore)
{
    serve(FakeSpeechService::Realtime::speaks);
    {
        // The user's mode for the field's application.
        std::filesystem::create_directories(folder / "data" / "Corvelle");
        Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
        store.setAppMapping("org.corvelle.GtkTextWindow", "builtin.commit");
    }
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();

    // The notepad opens for a take into a window without a field; then the field's window is
    // the last application the user was in.
    GhostX11::Window notepad = 0;
    {
        ButtonWindow buttons(folder);
        notepad = notepadForATakeInto(buttons, *app, ghost, [this] { dictate(); });
    }
    ASSERT_NE(notepad, 0U);
    ASSERT_TRUE(field.waitUntilFocused());
    const auto frame = GhostX11::geometry(notepad);

    // The caret goes into the editor, after some typing, back to the note's start.
    GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height / 2);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return GhostX11::activeWindow() == notepad; })) << log();
    for (const char* key : { "End", "space", "o", "k", "Control_L+Home" }) {
        const std::string chord = key;
        const auto plus = chord.find('+');
        if (plus != std::string::npos) {
            PlatformTests::pressKey(chord.substr(0, plus).c_str());
            PlatformTests::pressKey(chord.substr(plus + 1).c_str());
            PlatformTests::releaseKey(chord.substr(plus + 1).c_str());
            PlatformTests::releaseKey(chord.substr(0, plus).c_str());
        } else {
            PlatformTests::pressKey(key);
            PlatformTests::releaseKey(key);
        }
    }
    dictate();
    ASSERT_TRUE(app->waitForLog("Corvelle insert path=own-window result=inserted")) << log();
    EXPECT_TRUE(app->logContains("dictation mode=Commit message app=self/nil"))
        << "the mode of the field's application, our window in front: " << log();
    // The picture once the editor has drawn the text.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-notepad-caret-take.png");
    EXPECT_EQ(GhostX11::activeWindow(), notepad) << "the notepad keeps the keyboard";

    // Closing saves the note with the take where the caret was.
    const auto close = waitForControl(app->processId(), "Close notepad", "push button");
    ASSERT_TRUE(close);
    GhostX11::click(close->centreX(), close->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto notes = savedNotes(folder);
        return notes.size() == 1 && notes[0].transcript == enhanced + enhanced + " ok";
    })) << log();

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// The ghost's menu in the real program: after a take landed in the field and something else
// took the clipboard, a right click on the ghost opens the menu, whose "Copy last dictation" puts
// the take on the clipboard and says so; the field in front keeps the keyboard throughout.
TEST_F(EndToEndDictation, ARightClickOnTheGhostOpensItsMenuWhoseCopyPutsTheLastTakeOnTheClipboard)
{
    serve(FakeSpeechService::Realtime::speaks);
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();

    dictate();
    ASSERT_EQ(field.waitForText(enhanced), enhanced) << log();
    KeyboardWhereabouts keyboard;
    const auto inField = keyboard.read();
    // Something else lands on the clipboard meanwhile.
    ASSERT_EQ(runCommand("printf 'something else' | xclip -selection clipboard"), 0);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return clipboardText() == "something else"; }));

    // The menu pops up at the pointer, over the desktop's black; it is not in the accessibility
    // tree, so the keyboard picks its entry: from the bottom, Quit, then the copy (screen sharing
    // is greyed on this desktop and passed over).
    const auto frame = GhostX11::geometry(ghost);
    const int x = frame.x + frame.width / 2;
    const int y = frame.y + frame.height * 3 / 5;
    // Below the ghost's frame, where the menu (shifted left to fit the screen) covers the black.
    const auto menuShown = [&] {
        const auto shot = GhostX11::screenshot();
        return ((shot.at(x - 40, frame.y + frame.height + 20) >> 8) & 0xFF) > 0xC0;
    };
    ASSERT_FALSE(menuShown());
    GhostX11::click(x, y, 3);
    ASSERT_TRUE(PlatformTests::waitUntil(menuShown)) << log();
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-ghost-menu.png");
    for (int up = 0; up < 2; ++up) {
        PlatformTests::pressKey("Up");
        PlatformTests::releaseKey("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    PlatformTests::pressKey("Return");
    PlatformTests::releaseKey("Return");
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return clipboardText() == enhanced; })) << clipboardText();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !menuShown(); })) << "the menu closes";
    // The companion says that it copied, beside the ghost, and the field keeps the keyboard.
    EXPECT_TRUE(app->waitForLog("Corvelle notice: Copied your last dictation — paste it anywhere.")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-ghost-menu-copied.png");
    EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), inField, field.processId()));

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// Takes that bring no words: a silent microphone gets the deaf-microphone balloon, a take of
// noise the empty-take balloon; the field keeps the keyboard and no tray message appears.
TEST_F(EndToEndDictation, ASilentTakeBringsTheDeafMicrophoneBalloonAndANoiseTakeTheEmptyTakeBalloon)
{
    api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::refused, FakeSpeechService::Take { "", "" });
    std::ofstream(folder / "config" / "Corvelle" / "settings.json")
        << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";
    const auto noise = folder / "noise.wav";
    ASSERT_EQ(runCommand("sox -n -r 16000 -c 1 '" + noise.string() + "' synth 2.5 whitenoise vol 0.6"), 0);
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    KeyboardWhereabouts keyboard;
    const auto inField = keyboard.read();

    // Held for three seconds with nothing on the microphone.
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    PlatformTests::releaseKey("Super_R");
    ASSERT_TRUE(app->waitForLog("Corvelle balloon shown kind=deafMic")) << log();
    const auto open = waitForControl(app->processId(), "Open Settings", "push button");
    ASSERT_TRUE(open) << log();
    EXPECT_TRUE(waitForControl(app->processId(), "Dismiss", "push button"));
    EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), inField, field.processId()));

    // Noise without words: the empty-take balloon replaces it.
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runCommand("paplay -d micfeed '" + noise.string() + "'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PlatformTests::releaseKey("Super_R");
    ASSERT_TRUE(app->waitForLog("Corvelle balloon shown kind=emptyTake")) << log();
    // One reading of the tree: the balloon closes itself 8 s after it opened.
    std::vector<PlatformTests::AccessibleControl> controls;
    const auto named = [&](const std::string& name, const std::optional<std::string>& role = std::nullopt) {
        return std::find_if(controls.begin(), controls.end(),
            [&](const auto& control) { return control.name == name && (!role || control.role == *role); });
    };
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        controls = PlatformTests::accessibleControls(app->processId());
        return named("Couldn't catch that one.") != controls.end();
    })) << log();
    EXPECT_NE(named("Hold right Super and try again"), controls.end()) << describeControls(app->processId());
    EXPECT_EQ(named("Open Settings", "push button"), controls.end()) << "one balloon at a time";
    const auto cross = named("Dismiss", "push button");
    ASSERT_NE(cross, controls.end());
    EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), inField, field.processId()));
    // Its cross closes it.
    GhostX11::click(cross->centreX(), cross->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return !findAccessibleControl(app->processId(), "Couldn't catch that one."); }, std::chrono::seconds(4)));
    EXPECT_TRUE(KeyboardWhereabouts::sameAs(keyboard.read(), inField, field.processId()));
    EXPECT_EQ(field.text(), "");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

} // namespace

// Correction learning as a new user meets it: the watch probe types its sentence into the focused
// GTK field, the user corrects the misheard name with the keyboard, and once the edit has settled
// the offer to learn it shows beside the ghost; Learn saves the entry in the dictionary.
TEST_F(EndToEndDictation, ACorrectedNameAfterAnInsertIsOfferedAndLearntIntoTheDictionary)
{
    serve(FakeSpeechService::Realtime::speaks);
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(field);
    ASSERT_FALSE(HasFailure());
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();

    const std::string sentence = "send the update to quorrela by friday";
    const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
    ASSERT_EQ(
        Platform::SingleInstance::handOff(socket, { "debug dictwatch" }), Platform::SingleInstance::HandOff::delivered);
    ASSERT_TRUE(app->waitForLog("Corvelle debug.dictwatch outcome=inserted")) << log();
    ASSERT_EQ(field.waitForText(sentence), sentence);
    ASSERT_TRUE(app->waitForLog("Corvelle dictwatch: armed at 0+37 observer=ax")) << log();

    // The user selects the misheard name (the caret is at the end: " by friday" lies after it)
    // and types the right spelling over it.
    for (int i = 0; i < 10; ++i) {
        PlatformTests::pressKey("Left");
        PlatformTests::releaseKey("Left");
    }
    PlatformTests::pressKey("Shift_L");
    for (int i = 0; i < 8; ++i) {
        PlatformTests::pressKey("Left");
        PlatformTests::releaseKey("Left");
    }
    PlatformTests::pressKey("q");
    PlatformTests::releaseKey("q");
    PlatformTests::releaseKey("Shift_L");
    for (const char c : std::string("uorella")) {
        const std::string key(1, c);
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string corrected = "send the update to Quorella by friday";
    ASSERT_EQ(field.waitForText(corrected), corrected);

    ASSERT_TRUE(app->waitForLog("Corvelle dictoffer: Learn balloon shown")) << log();
    EXPECT_TRUE(app->logContains("Corvelle dictwatch: settled after the last edit \u2014 resolving early"));
    EXPECT_TRUE(app->logContains("Corvelle dictwatch: window closed, 1 candidate pair(s)"));
    const auto learn = waitForControl(app->processId(), "Learn", "push button");
    ASSERT_TRUE(learn) << describeControls(app->processId());
    const auto panels = panelWindowsOf(*app, ghost);
    ASSERT_EQ(panels.size(), 1U);
    const auto balloon = GhostX11::geometry(panels.front());
    const auto frame = GhostX11::geometry(ghost);
    EXPECT_NEAR(balloon.y + balloon.height, frame.y - 6, 1) << "the balloon sits above the ghost";
    EXPECT_EQ(balloon.width, 280);
    savePicture(GhostX11::screenshot(), picturesIn(folder) / "e2e-dictionary-offer.png");
    EXPECT_TRUE(findAccessibleControl(app->processId(), "Not now", "push button"));

    GhostX11::click(learn->centreX(), learn->centreY());
    const auto database = folder / "data" / "Corvelle" / "quorrel.sqlite";
    std::vector<AppCore::DictionaryEntry> entries;
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        try {
            entries = Store::SQLiteStore(database.string()).dictionaryEntries();
        } catch (const std::exception&) {
            entries.clear();
        }
        return !entries.empty();
    })) << log();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.front().wrong, "quorrela");
    EXPECT_EQ(entries.front().right, "Quorella");
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return panelWindowsOf(*app, ghost).empty(); }, std::chrono::seconds(5)))
        << "the balloon closes after Learn";
    EXPECT_EQ(field.text(), corrected) << "the watcher never writes to the field";

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

// The process id of the private PulseAudio server the suite runs on, from its services' folder.
pid_t privateSoundServer()
{
    const char* folder = std::getenv("CORVELLE_TEST_SERVICES_DIR");
    if (folder == nullptr) {
        return -1;
    }
    std::istringstream lines(readFile(std::filesystem::path(folder) / "pids"));
    for (std::string name, pid, command; lines >> name >> pid >> command;) {
        if (name == "pulseaudio") {
            return static_cast<pid_t>(std::stol(pid));
        }
    }
    return -1;
}

// The gaps between the turns of the program's event-loop probe ("Corvelle event loop: turn
// at=<ms> late=<ms>") from `from` to `to` (monotonic milliseconds; both count as turns), each
// with the other lines the program wrote meanwhile.
struct TurnGap {
    long long from = 0;
    long long to = 0;
    // Of the gap, the time the UI thread was ready to run but waited for a processor (the
    // probe's "waited=" of the turn that ended it): a machine busier than it has processors.
    long long waited = 0;
    std::string lines;
    long long length() const { return to - from; }
    // The gap less that wait: the time the UI thread itself did not come back to its loop.
    long long ownLength() const { return length() - waited; }
};
std::vector<TurnGap> eventLoopGaps(const std::string& log, long long from, long long to)
{
    const std::string marker = "Corvelle event loop: turn at=";
    std::vector<TurnGap> gaps { TurnGap { .from = from } };
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto turn = line.find(marker);
        if (turn == std::string::npos) {
            gaps.back().lines += line + "\n";
            continue;
        }
        const auto at = std::stoll(line.substr(turn + marker.size()));
        if (at <= from) {
            gaps.back().lines.clear();
        } else if (at < to) {
            gaps.back().to = at;
            if (const auto waitedAt = line.find("waited=", turn); waitedAt != std::string::npos) {
                gaps.back().waited = std::stoll(line.substr(waitedAt + 7));
            }
            gaps.push_back(TurnGap { .from = at });
        }
    }
    gaps.back().to = to;
    return gaps;
}

// The gaps longer than 40 ms, for a failure's message, in milliseconds from `origin`.
std::string describeGaps(const std::vector<TurnGap>& gaps, long long origin, long long released, long long takeEnd)
{
    std::ostringstream text;
    text << "released at " << released - origin << ", the take ended at " << takeEnd - origin << "; gaps:\n";
    for (const auto& gap : gaps) {
        if (gap.length() > 40) {
            text << "  " << gap.from - origin << " to " << gap.to - origin << " (waited " << gap.waited
                 << " ms for a processor): " << gap.lines;
        }
    }
    return text.str();
}

long long monotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sound server stops answering for five seconds while the program runs and the talk key is
// pressed: the UI thread's event loop keeps turning (a 20 ms probe never comes more than 50 ms
// late) while the radar's scans wait, the take fails with the microphone notice and leaves
// nothing behind, and once the server answers again the next take lands.
TEST_F(EndToEndDictation, ASoundServerThatStopsAnsweringNeverHoldsTheUIThreadAndTheNextTakeWorks)
{
    serve(FakeSpeechService::Realtime::speaks);
    environment.push_back("CORVELLE_EVENT_LOOP_PROBE_MS=20");
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());
    const pid_t server = privateSoundServer();
    ASSERT_GT(server, 0) << "the private PulseAudio server's pid";
    ASSERT_TRUE(app->waitForLog("Corvelle event loop: turn at=")) << log();

    const auto stoppedAt = monotonicMilliseconds();
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto releasedAt = monotonicMilliseconds();
    PlatformTests::releaseKey("Super_R");
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::milliseconds(stoppedAt + 5000)));
    // The radar asks the server every 3 s and gives up on it after 2 s. On a loaded machine its
    // scan may start late in the five seconds and be answered once the server is back, so the
    // server stays stopped until a scan has failed on it.
    const bool radarFailed = PlatformTests::waitUntil(
        [&] { return log().find("AudioProcessScanner: failed to read process object list") != std::string::npos; },
        std::chrono::seconds(15));
    const auto resumedAt = monotonicMilliseconds();
    ASSERT_EQ(::kill(server, SIGCONT), 0);

    // Every gap between two turns while the server was stopped, and from its stop to the first
    // turn and from the last turn to its resumption, is the probe's period and at most 50 ms more.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The take's end and its panels are the dictation road's and the panels' own work, as long
    // with the server answering: the gaps from the key's release to the take's first balloon or
    // notice, and those in which a balloon or notice was shown or first drawn (the turn after its
    // line). Every other gap is the probe's period and at most 50 ms more, less the time the UI
    // thread waited for a processor (a busy machine is no fault of the program).
    const auto gaps = eventLoopGaps(log(), stoppedAt, resumedAt);
    const auto showsAPanel = [](const TurnGap& gap) {
        return gap.lines.find("Corvelle balloon shown") != std::string::npos
            || gap.lines.find("Corvelle notice:") != std::string::npos;
    };
    long long takeEnd = resumedAt;
    for (const auto& gap : gaps) {
        if (gap.to > releasedAt && showsAPanel(gap)) {
            takeEnd = gap.to;
            break;
        }
    }
    TurnGap longest;
    long long takeWork = 0;
    for (std::size_t n = 0; n < gaps.size(); ++n) {
        const auto& gap = gaps[n];
        if ((gap.to > releasedAt && gap.from < takeEnd) || showsAPanel(gap) || (n > 0 && showsAPanel(gaps[n - 1]))) {
            takeWork = std::max(takeWork, gap.length());
        } else if (gap.ownLength() > longest.ownLength()) {
            longest = gap;
        }
    }
    RecordProperty("take_and_panel_gap_ms", std::to_string(takeWork));
    EXPECT_LE(takeWork, 1000) << "the take's end and its panels, well within the server's 2 s reply timeout"
                              << describeGaps(gaps, stoppedAt, releasedAt, takeEnd);
    EXPECT_LE(longest.ownLength(), 20 + 50)
        << "the UI thread stopped turning for " << longest.length() << " ms (of which it waited " << longest.waited
        << " ms for a processor), until " << longest.to - stoppedAt
        << " ms after the server stopped (the key went down at 500 ms); the "
           "lines written meanwhile:\n"
        << longest.lines << describeGaps(gaps, stoppedAt, releasedAt, takeEnd);
    EXPECT_GE(gaps.size(), 5000u / 20 / 2) << "turns in the five seconds";
    // The radar asked the stopped server meanwhile, and its scan waited on a worker.
    EXPECT_TRUE(radarFailed) << log();

    // The take fails on the microphone: the capture could not start ("Couldn't grab the
    // microphone"), or it started on a stream the stopped server never fed (the deaf-microphone
    // balloon).
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return app->logContains("Corvelle notice: Couldn't grab the microphone \u2014 check your input device.")
            || app->logContains("Corvelle balloon shown kind=deafMic");
    })) << log();
    // The failed take typed nothing and kept nothing.
    EXPECT_EQ(window.text(), "");
    std::size_t dictations = 0;
    try {
        Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
        for (const auto& recording : store.allRecordings()) {
            dictations += recording.kind == AppCore::Recording::Kind::dictation ? 1 : 0;
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the library could not be read: " << error.what();
    }
    EXPECT_EQ(dictations, 0u);

    // The server answers again: the next take, a moment later, goes through as usual.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    dictate();
    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log() << app->stacks();
    EXPECT_TRUE(waitForSavedDictation(enhanced)) << log();

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(app->logContains("Corvelle quit: flushed"));
}

namespace {

// A take into a password field reaches the field and nothing else: no record, no kept audio,
// no line of the log with its words, and no last dictation to copy.
// A small file system of its own that fills up as a disk does, mounted for one test and gone
// after it.
class FullDisk {
public:
    FullDisk(const std::filesystem::path& where, int megabytes)
        : where_(where)
    {
        std::filesystem::create_directories(where_);
        mounted_ = runCommand("mount -t tmpfs -o size=" + std::to_string(megabytes) + "m,mode=0700 tmpfs '"
                       + where_.string() + "'")
            == 0;
    }
    ~FullDisk()
    {
        if (mounted_) {
            runCommand("umount -l '" + where_.string() + "'");
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Writes a file until no byte more fits.
    void fill() const
    {
        runCommand("dd if=/dev/zero of='" + (where_ / "filler").string() + "' bs=64k >/dev/null 2>&1");
    }
    std::uintmax_t available() const { return std::filesystem::space(where_).available; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

// The disk that holds the user's home, settings, library and caches fills up while the program
// runs: a take's save fails, its words wait in the panel, and nothing the program or its libraries
// write afterwards (the panel's drawing among them) ends it; the talk key still works.
TEST_F(EndToEndDictation, ATakeOnAFullDiskEndsWithItsWordsInThePanelAndTheProgramRunsOn)
{
    serve(FakeSpeechService::Realtime::speaks);
    const auto disk = folder / "disk";
    FullDisk full(disk, 48);
    ASSERT_TRUE(full.mounted()) << "no file system could be mounted at " << disk;
    for (const char* name : { "home", "config/Corvelle", "data", "cache" }) {
        std::filesystem::create_directories(disk / name);
    }
    std::filesystem::copy_file(folder / "config" / "Corvelle" / "settings.json",
        disk / "config" / "Corvelle" / "settings.json", std::filesystem::copy_options::overwrite_existing);
    environment = { "HOME=" + (disk / "home").string(), "XDG_CONFIG_HOME=" + (disk / "config").string(),
        "XDG_DATA_HOME=" + (disk / "data").string(), "XDG_CACHE_HOME=" + (disk / "cache").string(),
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0",
        "CORVELLE_DEBUG_HOOKS=1" };
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());
    full.fill();
    ASSERT_EQ(full.available(), 0u);

    dictate();
    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle notice: Zib couldn't save that take to its library")) << log();
    const auto panel = waitForControl(app->processId(), enhanced);
    EXPECT_TRUE(panel) << "the take's words are not in a panel\n" << describeControls(app->processId()) << log();
    // Drawing the panel and the notice wrote what it could; the program is still there.
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(3)), -1) << log();

    dictate();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return occurrences(window.text(), enhanced) == 2; }))
        << "the second take did not arrive: \"" << window.text() << "\"\n"
        << log();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(2)), -1) << log();
    // Each take's save is asked again after pauses, and the quit waits for the last try: the
    // pauses are the program's own time, moved on rather than waited out, until both takes'
    // last tries have failed.
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        if (occurrences(log(), "Corvelle: recording save failed: ") >= 2) {
            return true;
        }
        app->skipClock(4);
        return false;
    })) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndDictation, ATakeIntoAPasswordFieldIsTypedAndNeitherSavedNorKeptNorLogged)
{
    serve(FakeSpeechService::Realtime::speaks);
    // The field gets the words as they were said: no model between the user and a password.
    api->setTake({ transcript, transcript });
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    ButtonWindow field(folder, CORVELLE_GTK_PASSWORD_WINDOW);
    ASSERT_TRUE(field.waitUntilFocused());
    auto app
        = std::make_unique<ProgramRun>(std::vector<std::string> { "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();

    dictate();
    ASSERT_TRUE(app->waitForLog("Corvelle dictation timing")) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !field.passwordText().empty(); })) << log();
    // A take saved would be in by now: the saves run right after the insert.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);

    Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
    EXPECT_TRUE(store.allRecordings().empty()) << log();
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "data" / "Corvelle" / "takes", error) || error);
    const auto text = log();
    for (const std::string word : { "quarterly", "numbers" }) {
        EXPECT_EQ(text.find(word), std::string::npos) << "the log holds \"" << word << "\"\n" << text;
    }
}

// The application may still name the field the user just left when the talk key goes down: the
// press then takes the take for an ordinary one (its audio and record go in at the release), and
// only the insertion meets the password field. Here the focus moves from an ordinary GTK entry
// into the password entry of the same window while the key is held, so the press answered
// "ordinary" for sure: what was kept of the take goes once its keys reach the password entry.
TEST_F(EndToEndDictation, ATakeThatMeetsAPasswordFieldOnlyAtItsInsertionLeavesNothingBehind)
{
    serve(FakeSpeechService::Realtime::speaks);
    api->setTake({ transcript, transcript });
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    ButtonWindow window(folder, CORVELLE_GTK_PASSWORD_WINDOW, { "--field-first" });
    ASSERT_TRUE(window.waitUntilFocused());
    ASSERT_FALSE(window.passwordFocused());
    auto app
        = std::make_unique<ProgramRun>(std::vector<std::string> { "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
    const auto lastDictationShown = [&](const char* present) {
        const auto offset = log().size();
        EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "debug last-dictation" }),
            Platform::SingleInstance::HandOff::delivered);
        return PlatformTests::waitUntil([&] {
            return log().find(std::string("Corvelle debug.last-dictation present=") + present, offset)
                != std::string::npos;
        });
    };

    // An ordinary take first: saved, and there to copy.
    dictate();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return window.fieldText() == transcript; })) << log();
    ASSERT_TRUE(waitForSavedDictation(transcript)) << log();
    EXPECT_TRUE(lastDictationShown("y")) << log();
    const auto takes = folder / "data" / "Corvelle" / "takes";
    const auto offset = log().size();

    const std::string secret = "Correct horse battery staple and seven purple lemons.";
    api->setTake({ secret, secret });
    // The press's look at the field was answered while the user spoke.
    dictate([&] {
        window.focusPassword();
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return window.passwordFocused(); }));
    });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return window.passwordText() == secret; }))
        << "\"" << window.passwordText() << "\"\n"
        << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return log().find("Corvelle dictation private after all", offset) != std::string::npos;
    })) << log();
    // A save of the take would be in by now: the saves run right after the insert.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(lastDictationShown("n")) << "the password is there to copy\n" << log();
    const auto since = log().substr(offset);
    EXPECT_EQ(since.find("Corvelle balloon shown"), std::string::npos) << "a panel over the password\n" << since;
    for (const std::string word : { "horse", "lemons" }) {
        EXPECT_EQ(since.find(word), std::string::npos) << "the log holds \"" << word << "\"\n" << since;
    }
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);

    Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
    const auto recordings = store.allRecordings();
    ASSERT_EQ(recordings.size(), 1u) << log();
    EXPECT_EQ(recordings[0].transcript, transcript);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(takes, error) || error) << "the password take's audio was kept";
}

} // namespace

namespace {

// The take after a failed one goes through and offers the saved take again, with its count; the
// take after that offers nothing more.
TEST_F(EndToEndDictation, TheNextTakeThatGoesThroughOffersTheSavedTakesStillWithoutTheirWordsOnce)
{
    serve(FakeSpeechService::Realtime::refused);
    api->fail(FakeSpeechService::Failure::serverError);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    const auto app = launchOver(window);
    ASSERT_FALSE(HasFailure());

    dictate();
    ASSERT_TRUE(app->waitForLog("Corvelle notice: The speech service failed — your take is saved; click to try again."))
        << log();
    EXPECT_FALSE(app->logContains("Corvelle dictation stranded takes")) << log();
    api->fail(FakeSpeechService::Failure::none);
    dictate();
    EXPECT_EQ(window.waitForText(enhanced), enhanced) << log();
    EXPECT_TRUE(app->waitForLog("Corvelle dictation stranded takes count=1")) << log();
    EXPECT_TRUE(
        app->waitForLog("Corvelle notice: Zib has a saved take that still needs its words — click to try again."))
        << log();

    dictate();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return occurrences(log(), "Corvelle dictation timing ") == 2; }))
        << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(occurrences(log(), "Corvelle dictation stranded takes count="), 1u) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

} // namespace
