// A call with the real program on the private desktop, as a new user meets it: a process posing
// as a call application records from the virtual microphone and plays the other side's voice;
// the radar's prompt is accepted with a click on its Record button; the user takes a note in the
// call notepad and speaks, the other side answers; the call application hangs up and the stop
// confirmation's button ends the recording; the call is processed against the local fake of the
// speech service into a saved call with its recap, and its audio is gone.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

#include "AccountKit/FakeBackend.h"
#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CallCapture/CallRadar.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "CaptureKit/MicCaptureError.h"
#include "CaptureKit/WAV.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Calls/CallApplication.h"
#include "CorvelleApp/Calls/CallRoad.h"
#include "CorvelleApp/Calls/CallsArea.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/ProgramRun.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/SingleInstance.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/SmallDisk.h"

extern char** environ;

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
using Support::Json::json;
namespace GhostX11 = PlatformTests::GhostX11;
using Clock = std::chrono::steady_clock;

constexpr int rate = 16000;
const std::string yourWords = "I think we should ship the new release on Friday";
// Clears the session a channel's call signed in with from the private keyring.
const char* const channelCallSessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                            "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";
const std::string theirWords = "That works for us and we will tell the customers on Monday";
const std::string typedNote = "budget";
const std::string polished = "You: We should ship the new release on Friday.\nThem: That works for us.";
const std::string recap = "You agreed to ship the release on Friday; they will tell their customers on Monday.";
const std::string callTitle = "Friday release";
const std::string expandedNote = "Budget: not raised on the call.";

int runCommand(const std::string& command)
{
    return std::system(command.c_str());
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using CallWalks::pcmOf;

// The second of a track's first sample louder than a tenth of full scale; none when silent.
std::optional<double> onsetSeconds(std::span<const std::uint8_t> pcm)
{
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[i] | (pcm[i + 1] << 8)));
        if (std::abs(static_cast<int>(value)) > 3277) {
            return static_cast<double>(i / 2) / rate;
        }
    }
    return std::nullopt;
}

using CallWalks::Background;
using CallWalks::CallApplicationSpeaker;
using CallWalks::ZoomCall;

// Where a test's pictures go: CORVELLE_TEST_PICTURES when set, else `folder`.
using CorvelleAppTests::picturesIn;
using CorvelleAppTests::savePicture;

// The control once it stands still (a panel grows out of the recording bar).
std::optional<PlatformTests::AccessibleControl> waitForControl(pid_t pid, const std::string& name,
    const std::optional<std::string>& role, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return PlatformTests::waitForSteadyControl(pid, name, role, timeout);
}

// Every accessible object of the program, one per line, for a failure's message.
std::string describeControls(pid_t pid)
{
    std::string text;
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        text += control.role + " '" + control.name + "' at " + std::to_string(control.x) + ","
            + std::to_string(control.y) + "\n";
    }
    return text;
}

// The text of every message of a chat request's body.
std::string messagesOf(const std::string& body)
{
    std::string text;
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("messages")) {
        return text;
    }
    for (const auto& message : parsed["messages"]) {
        if (message.contains("content") && message["content"].is_string()) {
            text += message["content"].get<std::string>() + "\n";
        }
    }
    return text;
}

// The names of the program's showing accessible objects, depth first.
std::vector<std::string> controlNames(pid_t pid)
{
    std::vector<std::string> names;
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        names.push_back(control.name);
    }
    return names;
}

// Whether `names` holds each of `wanted` in that order (others between them).
bool holdsInOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted)
{
    auto at = names.begin();
    for (const auto& name : wanted) {
        at = std::find(at, names.end(), name);
        if (at == names.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

// The first showing object whose name starts with `prefix`, ignoring case.
std::optional<PlatformTests::AccessibleControl> controlStartingWith(pid_t pid, const std::string& prefix)
{
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const auto starts = [&](const std::string& name) { return lower(name).starts_with(lower(prefix)); };
    for (const auto& control : PlatformTests::accessibleControls(pid, starts)) {
        if (starts(control.name)) {
            return control;
        }
    }
    return std::nullopt;
}

// The leftmost or rightmost laid-out control of that name: the sidebar's "Calls" or the channel
// page's tab of that name.
enum class Side { leftmost, rightmost };
std::optional<PlatformTests::AccessibleControl> namedAt(pid_t pid, const std::string& name, Side side)
{
    std::optional<PlatformTests::AccessibleControl> found;
    for (const auto& control :
        PlatformTests::accessibleControls(pid, [&](const std::string& shown) { return shown == name; })) {
        if (control.name != name || !control.laidOut()) {
            continue;
        }
        if (!found || (side == Side::rightmost ? control.x > found->x : control.x < found->x)) {
            found = control;
        }
    }
    return found;
}

// The name of the first control holding `part` once one shows; empty when none does in time.
std::string nameHoldingWithin(pid_t pid, const std::string& part, std::chrono::milliseconds limit)
{
    std::string name;
    PlatformTests::waitUntil(
        [&] {
            for (const auto& control : PlatformTests::accessibleControls(
                     pid, [&](const std::string& shown) { return shown.find(part) != std::string::npos; })) {
                if (control.name.find(part) != std::string::npos) {
                    name = control.name;
                    return true;
                }
            }
            return false;
        },
        limit);
    return name;
}

// A reply of the language model to a channel call's analysis.
std::string analysisReply(const std::string& round)
{
    return "summary: The " + round + " pass over the weekly sync.\nnote: Ship the " + round
        + " release on Friday.\nperformance: Clear " + round + " plan, 8/10.";
}

class EndToEndCall : public ::testing::Test {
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
            "ASAN_OPTIONS=detect_leaks=0", "CORVELLE_DEBUG_HOOKS=1" };
        ASSERT_EQ(runCommand("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                             "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        // Each side's words, spoken after a breath of silence.
        for (const auto& [name, words] : { std::pair { "you", yourWords }, std::pair { "them", theirWords } }) {
            const auto raw = folder / (std::string(name) + "-raw.wav");
            const auto spoken = folder / (std::string(name) + ".wav");
            ASSERT_EQ(runCommand("espeak-ng -w '" + raw.string() + "' '" + words + "' && sox '" + raw.string()
                          + "' -r 16000 -c 1 -b 16 '" + spoken.string() + "' pad 0.5 0.3"),
                0);
        }
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::refused);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";
    }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    // A speech service whose realtime socket speaks, in place of the refusing one; its live
    // transcription starts once the test says what is spoken (`speakLive`).
    void useLiveService()
    {
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::speaks);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";
    }

    // A channel's call: no session left in the keyring, the user's words transcribed live, and
    // `backend` started with the speech service's functions mounted on it.
    void startChannelCall(TestPeers::FakeBackend& backend)
    {
        std::system(channelCallSessionClear);
        useLiveService();
        const auto you = pcmOf(folder / "you.wav");
        ASSERT_FALSE(you.empty());
        api->speakLive({ { yourWords, you } });
        api->mountProxyFunctions(backend);
        backend.start();
    }

    // `words` spoken into `<name>.wav` (16 kHz mono), after a breath of silence.
    void speak(const std::string& name, const std::string& words) const
    {
        const auto raw = folder / (name + "-raw.wav");
        const auto spoken = folder / (name + ".wav");
        ASSERT_EQ(runCommand("espeak-ng -w '" + raw.string() + "' '" + words + "' && sox '" + raw.string()
                      + "' -r 16000 -c 1 -b 16 '" + spoken.string() + "' pad 0.5 0.3"),
            0);
    }

    // What each live socket answered, for a failure's message.
    std::string liveAnswers() const
    {
        std::string text;
        for (const auto& [connection, answers] : api->liveAnswers()) {
            for (const auto& answer : answers) {
                text += "socket " + std::to_string(connection) + ": " + answer + "\n";
            }
        }
        return text;
    }

    // The flag in the program's database before its launch.
    // The radar offers to record the call; the user clicks Record.
    void record(const ProgramRun& app, const ZoomCall& call)
    {
        ASSERT_GT(call.speaker.pid(), 0);
        const auto button = waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30));
        ASSERT_TRUE(button) << describeControls(app.processId()) << log();
        clickOn(*button);
    }
        void disableLiveTranscription() const
    {
        const auto data = folder / "data" / "Corvelle";
        std::filesystem::create_directories(data);
        std::filesystem::permissions(data, std::filesystem::perms::owner_all);
        Store::SQLiteStore store((data / "quorrel.sqlite").string());
        store.setFlag(CorvelleApp::CallsArea::liveDisabledFlag);
    }

    std::vector<AppCore::Recording> savedCalls() const
    {
        std::vector<AppCore::Recording> found;
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            for (const auto& recording : store.allRecordings()) {
                if (recording.kind == AppCore::Recording::Kind::call) {
                    found.push_back(recording);
                }
            }
        } catch (const std::exception&) {
        }
        return found;
    }

    void debug(const std::string& probe) const
    {
        const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
        EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "debug " + probe }),
            Platform::SingleInstance::HandOff::delivered);
    }

    void clickOn(const PlatformTests::AccessibleControl& control) const
    {
        GhostX11::click(control.centreX(), control.centreY());
    }

    TestSupport::ScratchFolder scratch_;
    std::filesystem::path folder;
    std::vector<std::string> environment;
    std::unique_ptr<FakeSpeechService> api;
};

// With the live service's realtime socket refusing: the radar's Record opens the live-call panel
// and no call notepad; the panel keeps listening while both sides speak, and after Stop the call
// is transcribed from its tracks and the panel is gone.
TEST_F(EndToEndCall, ALiveCallWhoseRealtimeServiceRefusesOpensThePanelAndIsTranscribedFromItsTracks)
{
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    const auto pictures = picturesIn(folder);
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);

    const auto record = waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*record);

    // The live-call panel, not the call notepad.
    const auto drawer = waitForControl(app.processId(), "Show the live transcript", std::nullopt);
    ASSERT_TRUE(drawer) << describeControls(app.processId()) << log();
    EXPECT_TRUE(waitForControl(app.processId(), "Note this moment", std::nullopt));
    EXPECT_FALSE(PlatformTests::findAccessibleControl(app.processId(), "Call notes", "text"));
    // Grown out of the bar and settled, beside the ghost and clear of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    savePicture(pictures / "live-call-panel.png");
    {
        std::optional<GhostX11::Geometry> ghost;
        std::optional<GhostX11::Geometry> panel;
        for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
            if (!GhostX11::readBack(window).viewable) {
                continue;
            }
            const auto frame = GhostX11::geometry(window);
            if (!ghost || frame.width * frame.height < ghost->width * ghost->height) {
                ghost = frame;
            }
            if (drawer->centreX() >= frame.x && drawer->centreX() < frame.x + frame.width
                && drawer->centreY() >= frame.y && drawer->centreY() < frame.y + frame.height
                && (!panel || frame.width * frame.height < panel->width * panel->height)) {
                panel = frame;
            }
        }
        ASSERT_TRUE(ghost && panel);
        const bool apart = panel->x + panel->width <= ghost->x || ghost->x + ghost->width <= panel->x
            || panel->y + panel->height <= ghost->y || ghost->y + ghost->height <= panel->y;
        EXPECT_TRUE(apart) << "the panel " << panel->x << "," << panel->y << " " << panel->width << "x"
                           << panel->height << " covers the ghost " << ghost->x << "," << ghost->y << " "
                           << ghost->width << "x" << ghost->height;
    }

    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    speaker.say(pcmOf(folder / "them.wav"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    speaker.hangUp();
    listening.end();

    api->scriptTranscriptions({ yourWords, theirWords });
    api->scriptChats({ polished, recap, callTitle });
    debug("call-stop");
    const auto stop = waitForControl(app.processId(), "Stop recording", std::nullopt);
    ASSERT_TRUE(stop) << describeControls(app.processId()) << log();
    clickOn(*stop);

    std::optional<AppCore::Recording> saved;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto calls = savedCalls();
            if (calls.size() == 1 && calls.front().summary)
                saved = calls.front();
            return saved.has_value();
        },
        std::chrono::seconds(40)))
        << log();
    EXPECT_EQ(saved->transcript, polished);
    EXPECT_EQ(saved->summary, recap);
    // Nothing was heard live: both tracks went to the batch transcription.
    EXPECT_EQ(api->transcriptions.load(), 2);
    EXPECT_NE(log().find("Corvelle live call: transcript left for the tracks"), std::string::npos) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(app.processId(), "Show the live transcript");
    })) << "the panel is gone";

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace

TEST_F(EndToEndCall, ARecordedCallBecomesASavedCallWithItsRecapAndItsAudioIsGone)
{
    // Without live transcription: the notes go to the call notepad, the transcript comes from the
    // tracks, though the service would transcribe the call live.
    useLiveService();
    api->speakLive({ { yourWords, pcmOf(folder / "you.wav") }, { theirWords, pcmOf(folder / "them.wav") } });
    disableLiveTranscription();
    api->holdNextTranscription();
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    const auto pictures = picturesIn(folder);

    // The call application joins a call: it listens to the microphone and plays the other side.
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);

    // The radar offers to record it; the user clicks Record.
    const auto record = waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture(pictures / "call-prompt.png");
    clickOn(*record);
    std::vector<AppCore::Recording> calls;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        calls = savedCalls();
        return calls.size() == 1;
    })) << log();
    const auto started = Clock::now();
    const auto call = calls.front();
    ASSERT_TRUE(call.audioRef);
    const std::filesystem::path callFolder = *call.audioRef;
    EXPECT_EQ(callFolder.parent_path(), folder / "data" / "Corvelle" / "calls");
    EXPECT_EQ(call.appTarget, "us.zoom.xos") << "the row at start names the call application";
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(app.processId(), "Record this call");
    })) << "the prompt closes";

    // The call notepad opened beside the ghost; the user clicks into it and notes a word.
    const auto notes = waitForControl(app.processId(), "Call notes", "text");
    ASSERT_TRUE(notes) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "call-notepad.png");
    clickOn(*notes);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char c : typedNote) {
        PlatformTests::pressKey(std::string(1, c));
        PlatformTests::releaseKey(std::string(1, c));
    }
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto rows = savedCalls();
        return rows.size() == 1 && rows.front().notes == typedNote;
    })) << "the note is saved a second after the last key\n"
        << log();

    // The user speaks into the microphone; then the other side answers through the call.
    const auto you = pcmOf(folder / "you.wav");
    const auto them = pcmOf(folder / "them.wav");
    ASSERT_FALSE(you.empty());
    ASSERT_FALSE(them.empty());
    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    speaker.say(them);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));
    // What the pipe and the player still hold plays out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    // The call application hangs up; the user stops the recording through the stop confirmation.
    speaker.hangUp();
    listening.end();
    const auto hungUp = Clock::now();
    debug("call-stop");
    const auto stop = waitForControl(app.processId(), "Stop recording", std::nullopt);
    ASSERT_TRUE(stop) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "call-stop-confirmation.png");
    const auto recordedSeconds = secondsSince(started);
    const auto afterHangUpSeconds = secondsSince(hungUp);
    clickOn(*stop);

    // While the speech service holds its first answer, both tracks are on disk and complete.
    ASSERT_TRUE(api->waitUntilHolding(std::chrono::seconds(30))) << log();
    const auto micFile = readFile(callFolder / "mic.wav");
    const auto systemFile = readFile(callFolder / "system.wav");
    const std::vector<std::uint8_t> micBytes(micFile.begin(), micFile.end());
    const std::vector<std::uint8_t> systemBytes(systemFile.begin(), systemFile.end());
    for (const auto* file : { &micBytes, &systemBytes }) {
        ASSERT_GT(file->size(), CaptureKit::WAV::headerSize);
        const std::span<const std::uint8_t> pcm(
            file->data() + CaptureKit::WAV::headerSize, file->size() - CaptureKit::WAV::headerSize);
        const auto expected = CaptureKit::WAV::wrap(pcm, rate);
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + CaptureKit::WAV::headerSize, file->begin()))
            << "not a 44-byte 16 kHz mono PCM16 header with the right sizes";
    }
    const auto micPCM = CaptureKit::WAV::read(micBytes)->pcm;
    const auto systemPCM = CaptureKit::WAV::read(systemBytes)->pcm;
    const double micSeconds = static_cast<double>(micPCM.size()) / (2 * rate);
    const double systemSeconds = static_cast<double>(systemPCM.size()) / (2 * rate);
    // The microphone runs from the start to the stop; the call's audio until it hung up.
    EXPECT_NEAR(micSeconds, recordedSeconds, 1.5);
    EXPECT_NEAR(systemSeconds, recordedSeconds - afterHangUpSeconds, 1.5);
    EXPECT_NEAR(micSeconds - systemSeconds, afterHangUpSeconds, 1.0);
    const auto micOnset = onsetSeconds(micPCM);
    const auto systemOnset = onsetSeconds(systemPCM);
    ASSERT_TRUE(micOnset) << "the user's words are not in the microphone track";
    ASSERT_TRUE(systemOnset) << "the other side's words are not in the call's track";
    EXPECT_LT(*micOnset, *systemOnset);
    // One stretch of speech on each side, so the service hears the microphone's first.
    ASSERT_EQ(CallPipeline::VoicedSpanFinder::spans(micPCM, rate).size(), 1u);
    ASSERT_EQ(CallPipeline::VoicedSpanFinder::spans(systemPCM, rate).size(), 1u);
    api->scriptTranscriptions({ yourWords, theirWords });
    api->scriptChats({ polished, recap, callTitle, expandedNote });
    api->releaseHeld();

    // The call is saved with its recap; its audio is gone.
    std::optional<AppCore::Recording> saved;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            calls = savedCalls();
            if (calls.size() == 1 && calls.front().summary && calls.front().notes != typedNote) {
                saved = calls.front();
            }
            return saved.has_value();
        },
        std::chrono::seconds(30)))
        << log();
    EXPECT_EQ(saved->id, call.id);
    EXPECT_EQ(saved->kind, AppCore::Recording::Kind::call);
    EXPECT_EQ(saved->appTarget, "us.zoom.xos");
    EXPECT_EQ(saved->transcript, polished);
    EXPECT_EQ(saved->summary, recap);
    EXPECT_EQ(saved->title, callTitle);
    EXPECT_FALSE(saved->audioRef);
    EXPECT_FALSE(std::filesystem::exists(callFolder));
    ASSERT_TRUE(saved->notes);
    EXPECT_TRUE(saved->notes->starts_with(typedNote)) << *saved->notes;
    EXPECT_NE(saved->notes->find(expandedNote), std::string::npos) << *saved->notes;
    EXPECT_NEAR(saved->durationSeconds, std::max(micSeconds, systemSeconds), 0.05);

    // The woven transcript: a line for each side, stamped when it spoke.
    ASSERT_TRUE(saved->rawTranscript);
    std::smatch lines;
    const std::regex woven(R"(\[(\d\d):(\d\d)\] You: (.*)\n\[(\d\d):(\d\d)\] Them: (.*))");
    ASSERT_TRUE(std::regex_match(*saved->rawTranscript, lines, woven)) << *saved->rawTranscript;
    EXPECT_EQ(lines[3].str(), yourWords);
    EXPECT_EQ(lines[6].str(), theirWords);
    const auto stamped
        = [&](int minutes, int seconds) { return std::stoi(lines[minutes]) * 60 + std::stoi(lines[seconds]); };
    // Each stamp is the whole second of its stretch's start, which lies within a second of the
    // side's first loud sample (a breath before it, or a word too short to count after it).
    EXPECT_NEAR(stamped(1, 2) + 0.5, *micOnset, 1.5);
    EXPECT_NEAR(stamped(4, 5) + 0.5, *systemOnset, 1.5);

    // The polish and the recap were asked of the woven transcript, the title of the recap.
    const auto chats = api->chatBodies();
    ASSERT_EQ(chats.size(), 4u) << log();
    EXPECT_NE(messagesOf(chats[0]).find(*saved->rawTranscript), std::string::npos) << messagesOf(chats[0]);
    EXPECT_NE(messagesOf(chats[1]).find(*saved->rawTranscript), std::string::npos) << messagesOf(chats[1]);
    EXPECT_EQ(messagesOf(chats[1]).find(polished), std::string::npos) << "the recap reads the unpolished words";
    EXPECT_NE(messagesOf(chats[2]).find(recap), std::string::npos) << messagesOf(chats[2]);
    EXPECT_EQ(api->transcriptions.load(), 2);
    EXPECT_TRUE(api->liveAnswers().empty()) << liveAnswers();

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
}

namespace {

const std::string closingWords = "Thanks everyone";
const std::string nodWords = "Right";
const std::string liveNoteText
    = "## key_points\n- The new release ships on Friday.\n## next_steps\n- Tell the customers on "
      "Monday.";
const std::string liveNoteBullet = "The new release ships on Friday.";
constexpr const char* lensID = "lens-renewal-review";
constexpr const char* lensInstructions = "Find what the client needs before renewing.";

} // namespace

// Both sides transcribed live: the radar's Record opens the live-call panel with no call
// notepad; the drawer shows the user's words under "YOU" and the other side's under "THEM", in
// order; "Note this moment" stores the moment and brings the note; the Ask tab's "Summarize so
// far" asks about both sides' words; the panel collapses to its chip and back; after Stop the
// saved call's transcript is the live one, and nothing went to the batch transcription.
TEST_F(EndToEndCall, ALiveCallShowsBothSidesAsTheySpeakAndIsSavedWithItsLiveTranscriptNotesAndMoment)
{
    useLiveService();
    speak("closing", closingWords);
    speak("nod", nodWords);
    const auto you = pcmOf(folder / "you.wav");
    const auto them = pcmOf(folder / "them.wav");
    const auto closing = pcmOf(folder / "closing.wav");
    ASSERT_FALSE(you.empty());
    ASSERT_FALSE(them.empty());
    ASSERT_FALSE(closing.empty());
    api->speakLive({ { yourWords, you }, { theirWords, them }, { closingWords, closing },
        { nodWords, pcmOf(folder / "nod.wav") } });
    api->setLiveNote(liveNoteText + "\nOPEN_QUESTION: no");
    // A lens of the user's, for the panel's picker.
    {
        const auto data = folder / "data" / "Corvelle";
        std::filesystem::create_directories(data);
        std::filesystem::permissions(data, std::filesystem::perms::owner_all);
        Store::SQLiteStore store((data / "quorrel.sqlite").string());
        store.saveLens({ .id = std::string(lensID),
            .name = "Renewal review",
            .instructions = std::string(lensInstructions),
            .createdAt = Support::Date::now() });
        // The language the user speaks, chosen in the settings.
        store.setFlag("spoken.lang.en");
    }

    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    const auto pid = app.processId();
    const auto pictures = picturesIn(folder);
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);

    const auto record = waitForControl(pid, "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*record);
    const auto drawer = waitForControl(pid, "Show the live transcript", std::nullopt);
    ASSERT_TRUE(drawer) << describeControls(pid) << log();
    EXPECT_FALSE(PlatformTests::findAccessibleControl(pid, "Call notes", "text")) << "no call notepad";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    // The user speaks, the other side answers; the opened drawer shows both, in order.
    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    speaker.say(them);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // The user's nod: the microphone was heard after the other side, so no audio notice comes.
    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "nod.wav").string() + "'"), 0);
    clickOn(*drawer);
    std::vector<std::string> names;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            names = controlNames(pid);
            return holdsInOrder(names, { "YOU", yourWords, "THEM", theirWords, "YOU", nodWords });
        },
        std::chrono::seconds(20)))
        << describeControls(pid) << liveAnswers() << log();
    EXPECT_FALSE(holdsInOrder(names, { "THEM", yourWords })) << "the user's words are not the other side's";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture(pictures / "live-call-both-sides.png");

    // "Note this moment": the moment is stored and the note comes under its headings.
    const auto noteNow = waitForControl(pid, "Note this moment", std::nullopt);
    ASSERT_TRUE(noteNow) << describeControls(pid);
    clickOn(*noteNow);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto calls = savedCalls();
        return calls.size() == 1 && calls.front().highlights && calls.front().highlights->size() == 1;
    })) << "the moment is stored\n"
        << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        return PlatformTests::findAccessibleControl(pid, liveNoteBullet).has_value()
            && controlStartingWith(pid, "Key points").has_value() && controlStartingWith(pid, "Next steps").has_value();
    })) << describeControls(pid)
        << log();
    EXPECT_EQ(api->liveNoteRequests.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-note.png");

    // Ask, then "Summarize so far": the request holds both sides' words, the reply shows.
    const auto askTab = waitForControl(pid, "Ask", std::nullopt);
    ASSERT_TRUE(askTab) << describeControls(pid);
    clickOn(*askTab);
    const auto summarize = waitForControl(pid, "Summarize so far", std::nullopt);
    ASSERT_TRUE(summarize) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clickOn(*summarize);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        for (const auto& body : api->chatBodies()) {
            const auto text = messagesOf(body);
            if (text.find("Summarize the call so far") != std::string::npos && text.find(yourWords) != std::string::npos
                && text.find(theirWords) != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << "no ask request held both sides' words\n"
        << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return controlStartingWith(pid, "From your recordings").has_value(); }))
        << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-ask.png");

    // Collapse to the chip, and a click expands the panel again.
    const auto collapse = waitForControl(pid, "Collapse to the recording bar", std::nullopt);
    ASSERT_TRUE(collapse) << describeControls(pid);
    clickOn(*collapse);
    const auto chip = waitForControl(pid, "Recording \u2014 click to expand", std::nullopt);
    ASSERT_TRUE(chip) << describeControls(pid) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(pid, "Collapse to the recording bar");
    })) << "the panel is hidden while collapsed";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture(pictures / "live-call-chip.png");
    clickOn(*chip);
    EXPECT_TRUE(waitForControl(pid, "Collapse to the recording bar", std::nullopt)) << describeControls(pid);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(pid, "Recording \u2014 click to expand");
    })) << "the chip closes as the panel expands";

    // The lens picker offers the user's lens by name; the pick is saved with its id.
    const auto lensPicker = waitForControl(pid, "Analysis lens", std::nullopt);
    ASSERT_TRUE(lensPicker) << describeControls(pid);
    clickOn(*lensPicker);
    const auto lens = waitForControl(pid, "Renewal review", std::nullopt);
    ASSERT_TRUE(lens) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-lenses.png");
    clickOn(*lens);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto calls = savedCalls();
        return calls.size() == 1 && calls.front().lensID == lensID;
    })) << log();

    // The other side's last words, so the live transcript reaches the end of the call.
    speaker.say(closing);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return liveAnswers().find(closingWords) != std::string::npos; }, std::chrono::seconds(15)))
        << liveAnswers();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    speaker.hangUp();
    listening.end();

    // The ask's title request (when it comes) is answered before the call's own requests are scripted.
    int chats = -1;
    PlatformTests::waitUntil(
        [&] {
            const int now = api->chats.load();
            const bool settled = now == chats;
            chats = now;
            if (!settled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            }
            return settled;
        },
        std::chrono::seconds(10));
    const auto chatsBeforeStop = api->chatBodies().size();
    api->scriptChats({ polished, recap, callTitle });
    debug("call-stop");
    const auto stop = waitForControl(pid, "Stop recording", std::nullopt);
    ASSERT_TRUE(stop) << describeControls(pid) << log();
    clickOn(*stop);

    std::optional<AppCore::Recording> saved;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto calls = savedCalls();
            if (calls.size() == 1 && calls.front().summary)
                saved = calls.front();
            return saved.has_value();
        },
        std::chrono::seconds(40)))
        << log();
    EXPECT_NE(log().find("Corvelle live call: transcript kept"), std::string::npos) << log();
    // Both live sockets were told the chosen language.
    const auto answered = api->liveAnswers();
    ASSERT_EQ(answered.size(), 2u) << liveAnswers();
    for (const auto& [connection, answers] : answered) {
        const auto messages = api->socket().messages(connection);
        ASSERT_FALSE(messages.empty());
        const auto update = json::parse(messages.front().data, nullptr, false);
        ASSERT_TRUE(update.is_object()) << messages.front().data;
        EXPECT_EQ(update.value(json::json_pointer("/session/audio/input/transcription/language"), std::string()), "en")
            << messages.front().data;
    }
    EXPECT_EQ(api->transcriptions.load(), 0) << "the live transcript was kept: no batch transcription";
    ASSERT_TRUE(saved->rawTranscript);
    const auto& raw = *saved->rawTranscript;
    const auto yours = raw.find("You: " + yourWords);
    const auto theirs = raw.find("Them: " + theirWords);
    const auto last = raw.find(closingWords);
    ASSERT_NE(yours, std::string::npos) << raw;
    ASSERT_NE(theirs, std::string::npos) << raw;
    ASSERT_NE(last, std::string::npos) << raw;
    EXPECT_LT(yours, theirs) << raw;
    EXPECT_LT(theirs, last) << raw;
    EXPECT_EQ(saved->transcript, polished);
    EXPECT_EQ(saved->summary, recap);
    EXPECT_EQ(saved->title, callTitle);
    EXPECT_EQ(saved->liveNotes, liveNoteText) << "the note without its question line";
    ASSERT_TRUE(saved->highlights);
    EXPECT_EQ(saved->highlights->size(), 1u);
    const auto bodies = api->chatBodies();
    ASSERT_GT(bodies.size(), chatsBeforeStop);
    EXPECT_NE(messagesOf(bodies[chatsBeforeStop]).find(raw), std::string::npos)
        << "the polish reads the live transcript\n"
        << messagesOf(bodies[chatsBeforeStop]);
    ASSERT_GT(bodies.size(), chatsBeforeStop + 1);
    EXPECT_NE(messagesOf(bodies[chatsBeforeStop + 1]).find(lensInstructions), std::string::npos)
        << "the recap follows the lens picked in the panel\n"
        << messagesOf(bodies[chatsBeforeStop + 1]);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(pid, "Show the live transcript")
            && !PlatformTests::findAccessibleControl(pid, "Hide the live transcript");
    })) << "the panel is gone";

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
}

// The two audio guards of a live call, at the ghost: the user silent for 16 s while the other
// side talks brings the microphone notice, and 3 s of the user's voice dismiss it; then the other
// side silent for 21 s while the user talks brings the notice about the other side's audio.
TEST_F(EndToEndCall, ALiveCallsAudioGuardsSayWhenEitherSideGoesUnheardAndTheMicrophoneNoticeLeavesOnItsVoice)
{
    useLiveService();
    // Sixteen seconds and more of the other side; four of the user's steady voice; 22 of the user talking.
    ASSERT_EQ(runCommand("cd '" + folder.string()
                  + "' && sox them.wav them.wav them.wav them.wav them.wav them-long.wav"
                    " && sox -n -r 16000 -c 1 -b 16 voice.wav synth 4 sine 180 vol 0.4"
                    " && sox you.wav you.wav you.wav you.wav you.wav you.wav you-long.wav"),
        0);
    const auto themLong = pcmOf(folder / "them-long.wav");
    ASSERT_GT(themLong.size(), static_cast<std::size_t>(16 * 2 * rate));
    api->speakLive({ { yourWords, pcmOf(folder / "you.wav") }, { theirWords, pcmOf(folder / "them.wav") },
        { "mm", pcmOf(folder / "voice.wav") } });

    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    const auto pid = app.processId();
    const auto pictures = picturesIn(folder);
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);
    const auto record = waitForControl(pid, "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*record);
    // The microphone is silent from here on.
    const auto recorded = Clock::now();
    ASSERT_TRUE(waitForControl(pid, "Show the live transcript", std::nullopt)) << describeControls(pid) << log();

    // The other side talks; the user says nothing.
    speaker.say(themLong);
    const std::string micNotice = CorvelleApp::CallRoad::micSilentNotice;
    const auto notice = waitForControl(pid, micNotice, std::nullopt, std::chrono::seconds(25));
    ASSERT_TRUE(notice) << describeControls(pid) << log();
    EXPECT_GE(secondsSince(recorded), 14.0) << "not before the microphone was silent for 15 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-mic-notice.png");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));

    // Three seconds of the user's voice dismiss it.
    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "voice.wav").string() + "'"), 0);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !PlatformTests::findAccessibleControl(pid, micNotice); }))
        << "the notice stays after the user's voice\n"
        << describeControls(pid);

    // The user talks on while the other side stays silent.
    const std::string systemNotice = CorvelleApp::CallRoad::systemSilentNotice;
    Background userTalking({ "/usr/bin/paplay", "-d", "micfeed", (folder / "you-long.wav").string() }, {});
    const auto other = waitForControl(pid, systemNotice, std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(other) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-system-notice.png");
    EXPECT_FALSE(PlatformTests::findAccessibleControl(pid, micNotice)) << "the microphone notice does not come back";

    speaker.hangUp();
    listening.end();
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
}

// A question put to the user while the panel is collapsed: the companion's chip offers to answer
// it at the ghost, and its click opens the panel on the Ask tab and asks for the answer with the
// call so far.
TEST_F(EndToEndCall, AnOpenQuestionInALiveCallBringsTheAskChipWhoseClickAsksForTheAnswerInTheAskTab)
{
    useLiveService();
    api->speakLive({ { yourWords, pcmOf(folder / "you.wav") }, { theirWords, pcmOf(folder / "them.wav") } });
    api->setLiveNote(liveNoteText + "\nOPEN_QUESTION: yes");
    // Long enough for the panel to be collapsed before the note comes.
    api->setReplyTimes({ .rewrite = std::chrono::milliseconds(2500) });

    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    const auto pid = app.processId();
    const auto pictures = picturesIn(folder);
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);
    const auto record = waitForControl(pid, "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*record);
    ASSERT_TRUE(waitForControl(pid, "Note this moment", std::nullopt)) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    // The other side asks, the user answers last: the microphone is not silent while the other
    // side talks, so no audio notice comes over the panel.
    speaker.say(pcmOf(folder / "them.wav"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return speaker.saidEverything(); }, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto answers = liveAnswers();
            return answers.find(theirWords) != std::string::npos && answers.find(yourWords) != std::string::npos;
        },
        std::chrono::seconds(15)))
        << liveAnswers();

    // The note is asked for, and the panel collapsed while the answer is on its way. The panel's
    // header settles once the lenses have loaded, so both buttons are found again where they are.
    const auto noteButton = waitForControl(pid, "Note this moment", std::nullopt);
    ASSERT_TRUE(noteButton) << describeControls(pid);
    clickOn(*noteButton);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto collapseButton = waitForControl(pid, "Collapse to the recording bar", std::nullopt);
    ASSERT_TRUE(collapseButton) << describeControls(pid);
    clickOn(*collapseButton);
    const std::string offer = "Want me to answer that?";
    const auto chip = waitForControl(pid, offer, std::nullopt, std::chrono::seconds(15));
    ASSERT_TRUE(chip) << describeControls(pid) << log();
    EXPECT_EQ(api->liveNoteRequests.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-ask-chip.png");
    clickOn(*chip);

    // The panel opens on the Ask tab and the answer is asked for, with both sides' words.
    EXPECT_TRUE(waitForControl(pid, "Summarize so far", std::nullopt)) << "not on the Ask tab\n"
                                                                       << describeControls(pid);
    EXPECT_TRUE(waitForControl(pid, "Collapse to the recording bar", std::nullopt)) << "not expanded";
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        for (const auto& body : api->chatBodies()) {
            const auto text = messagesOf(body);
            if (text.find("Answer the question that was just asked to me") != std::string::npos
                && text.find(yourWords) != std::string::npos && text.find(theirWords) != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << "no request asked for the answer with the call so far\n"
        << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !PlatformTests::findAccessibleControl(pid, offer); }))
        << "the chip closes on its click";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "live-call-ask-answer.png");

    speaker.hangUp();
    listening.end();
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
}

// Ana, signed in, records a call that is a meeting of her channel "design" started two minutes
// ago: the live-call panel's ribbon names the channel and the meeting, and when Bo, on his own
// client, records the same meeting, his chip shows on Ana's ribbon. Bo's side is played by a
// client and a realtime client of the test (one program runs on the private desktop).
TEST_F(EndToEndCall, ACallOfAChannelsMeetingShowsItsRibbonAndATeammateRecordingIt)
{
    // Ana's words are transcribed live: her side goes with them.
    TestPeers::FakeBackend backend;
    startChannelCall(backend);
    ASSERT_FALSE(HasFatalFailure());
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto boID = backend.addUser("bo@example.com", "a long password");
    const auto curl = Support::CurlHttpTransport::create();
    const auto signIn = [&](const std::string& email, bool asTheProgram) {
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
            asTheProgram ? CorvelleApp::AccountsArea::openSessionStore()
                         : std::make_shared<AccountKit::MemorySessionSecretStore>(),
            std::make_shared<Support::SystemClock>(), curl->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        return client.signIn(email, "a long password");
    };
    const auto clientOf = [&](const AccountKit::AuthSession& session) {
        return std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
            .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
            .apikey = backend.publishableKey(),
            .identityProvider =
                [session](std::stop_token) {
                    return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, session.email };
                },
            .transport = curl->transport(),
        });
    };
    const auto ana = signIn("ana@example.com", true);
    const auto bo = signIn("bo@example.com", false);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->addMember(design.id, boID);
    const auto weekly = clientOf(ana)->createMeetingType(
        design.id, "Weekly sync", std::string("\U0001F4C5"), "teal", std::nullopt, "channel", "weekly", false, 0);
    const auto started = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 120);
    clientOf(ana)->createMeeting(
        design.id, "Weekly sync", started.iso8601(), weekly.id, { anaID, boID }, {}, std::nullopt, 45);
    {
        json settings { { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" },
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "backend.realtimeURL", backend.realtimeURL().string() } };
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }

    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y", std::chrono::seconds(40))) << log();
    const auto pictures = picturesIn(folder);
    const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
    Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speaker(callApplication);
    ASSERT_GT(speaker.pid(), 0);
    const auto record = waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(record) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*record);

    // The ribbon: the channel and the meeting, read with the meeting type's chip.
    const auto headline = waitForControl(
        app.processId(), "# design \u00B7 Weekly sync, Weekly sync", "label", std::chrono::seconds(30));
    ASSERT_TRUE(headline) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    savePicture(pictures / "channel-call-ribbon.png");
    std::optional<std::string> sessionID;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto rows = backend.channels().rows("channel_call_sessions");
        if (rows.size() == 1)
            sessionID = rows[0]["id"].get<std::string>();
        return sessionID.has_value();
    }));
    EXPECT_EQ(backend.channels().rows("channel_call_sessions")[0]["created_by"], anaID);

    // Bo records the same meeting: one session for both, and his chip on Ana's ribbon within 3 s.
    const auto boSession = clientOf(bo)->upsertSessionForMeeting(design.id,
        backend.channels().rows("channel_meetings")[0]["id"].get<std::string>(), weekly.id, "Weekly sync", "channel",
        { boID });
    EXPECT_EQ(boSession.id, *sessionID);
    ChannelsKit::RealtimeConnectionState boState = ChannelsKit::RealtimeConnectionState::connecting;
    std::mutex boMutex;
    ChannelsKit::ChannelRealtimeClient::Configuration configuration;
    configuration.identity = [bo](std::stop_token) {
        return ChannelsKit::ChannelsIdentity { bo.accessToken, bo.userID, bo.email };
    };
    configuration.socketURL
        = ChannelsKit::ChannelRealtimeClient::makeSocketURL(backend.realtimeURL(), backend.publishableKey());
    configuration.clock = std::make_shared<Support::SystemClock>();
    configuration.executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    auto bosPresence = ChannelsKit::ChannelRealtimeClient::create(std::move(configuration));
    bosPresence->setConnectionState([&](ChannelsKit::RealtimeConnectionState state) {
        const std::lock_guard lock(boMutex);
        boState = state;
    });
    const auto joinedAt = Clock::now();
    bosPresence->start({ ChannelsKit::RealtimeTopic { "call:" + *sessionID, {}, true } });
    bosPresence->track({ { "uid", boID }, { "name", "bo" } });
    const auto chip = waitForControl(app.processId(), "bo recording", std::nullopt, std::chrono::seconds(10));
    ASSERT_TRUE(chip) << describeControls(app.processId()) << log();
    EXPECT_LT(secondsSince(joinedAt), 3.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture(pictures / "channel-call-ribbon-teammate.png");

    // The backend drops Bo's socket: his chip goes, and comes back once his client has joined
    // and tracked again.
    for (const auto connection : backend.realtime().connectionsOf(boID)) {
        backend.realtime().drop(connection);
    }
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return !PlatformTests::findAccessibleControl(app.processId(), "bo recording"); },
            std::chrono::seconds(15)))
        << "the chip stays while Bo's socket is gone\n"
        << log();
    savePicture(pictures / "channel-call-ribbon-teammate-dropped.png");
    EXPECT_TRUE(waitForControl(app.processId(), "bo recording", std::nullopt, std::chrono::seconds(20)))
        << "the chip never came back after Bo's reconnect\n"
        << describeControls(app.processId()) << log();
    savePicture(pictures / "channel-call-ribbon-teammate-back.png");

    // Bo leaves: his chip goes.
    bosPresence->setConnectionState(nullptr);
    bosPresence->stop();
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return !PlatformTests::findAccessibleControl(app.processId(), "bo recording"); },
            std::chrono::seconds(15)))
        << "the chip stays after Bo left";

    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    // Ana stops: her recap is written as usual, and the ghost asks before her side goes to the
    // session; its Share contributes it, and the meeting names the session as its recording.
    speaker.hangUp();
    listening.end();
    const auto firstCallQuiet = Clock::now();
    api->scriptTranscriptions({ yourWords, theirWords });
    api->scriptChats({ polished, recap, callTitle });
    debug("call-stop");
    const auto stop = waitForControl(app.processId(), "Stop recording", std::nullopt);
    ASSERT_TRUE(stop) << describeControls(app.processId()) << log();
    clickOn(*stop);
    const auto offer = waitForControl(
        app.processId(), "Share to #design as Weekly sync? Share or Not now", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(offer) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture(pictures / "channel-call-share-offer.png");
    EXPECT_TRUE(backend.channels().rows("channel_recordings").empty()) << "nothing goes before the user says so";
    // The offer stays while the recap is written; the model's next replies are the channel's
    // analyses of the call.
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto calls = savedCalls();
            return calls.size() == 1 && calls[0].summary;
        },
        std::chrono::seconds(40)))
        << log();
    api->scriptChats({ analysisReply("first"), analysisReply("second"), analysisReply("third") });
    const auto share = waitForControl(app.processId(), "Share", std::nullopt);
    ASSERT_TRUE(share) << describeControls(app.processId());
    clickOn(*share);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.channels().rows("channel_recordings").size() == 1; }, std::chrono::seconds(20)))
        << log();
    auto side = backend.channels().rows("channel_recordings")[0];
    EXPECT_EQ(side["session_id"], *sessionID);
    EXPECT_EQ(side["shared_by"], anaID);
    EXPECT_EQ(side["meeting_type_id"], weekly.id);
    EXPECT_TRUE(side.contains("clock_offset_ms"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto meetings = backend.channels().rows("channel_meetings");
        return !meetings.empty() && meetings[0].value("recording_id", json()) == *sessionID;
    })) << "the meeting names its recording";

    // An offered share brings no undo card after it.
    EXPECT_FALSE(waitForControl(
        app.processId(), "Shared to #design as Weekly sync \u00B7 Undo", std::nullopt, std::chrono::seconds(3)))
        << "an undo card followed the offered share";

    // Bo shares his side after Ana's: the session holds both, each with its segments and clock
    // offset.
    ChannelsKit::Contribution bosSide;
    bosSide.sessionID = *sessionID;
    bosSide.channelID = design.id;
    bosSide.title = "Weekly sync";
    bosSide.recordedAt = Support::Date::now().iso8601();
    bosSide.durationSeconds = 4;
    bosSide.visibility = "channel";
    bosSide.participants = { anaID, boID };
    bosSide.meetingTypeID = weekly.id;
    bosSide.clockOffsetMs = 1800;
    bosSide.segments = { { 500, 3200, ChannelsKit::RecordingSegment::Track::self_, theirWords } };
    clientOf(bo)->contribute(bosSide);
    const auto both = backend.channels().rows("channel_recordings");
    ASSERT_EQ(both.size(), 2U);
    for (const auto& row : both) {
        EXPECT_EQ(row["session_id"], *sessionID) << row.dump();
        EXPECT_FALSE(row.value("segments", json::array()).empty()) << row.dump();
        EXPECT_TRUE(row.contains("clock_offset_ms")) << row.dump();
    }
    EXPECT_NE(both[0]["shared_by"], both[1]["shared_by"]);

    // Ana's Calls tab of the channel weaves both sides into one card, analysed.
    {
        // A second start hands over to the running program, which shows its hub.
        ProgramRun second({}, environment, folder / "second.log");
        ASSERT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    }
    const auto channelEntry = waitForControl(app.processId(), "Channel design", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(channelEntry) << describeControls(app.processId()) << log();
    clickOn(*channelEntry);
    std::optional<PlatformTests::AccessibleControl> callsTab;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        callsTab = namedAt(app.processId(), "Calls", Side::rightmost);
        return callsTab && callsTab->x > channelEntry->x + channelEntry->width;
    })) << describeControls(app.processId());
    clickOn(*callsTab);
    const auto card = nameHoldingWithin(app.processId(), ", 2 sides, Analyzed", std::chrono::seconds(40));
    EXPECT_EQ(card.rfind("Call Weekly sync, 2 sides, Analyzed", 0), 0U) << "the card reads \"" << card << "\"\n"
                                                                        << describeControls(app.processId()) << log();
    savePicture(pictures / "channel-call-calls-tab.png");

    // Another call of the same meeting, whose anchoring upsert answers with a malformed body:
    // no ribbon, and the band's "Share to #channel" anchors it to a new session of the channel's
    // "Weekly sync". The channel then holds every reply 20 s: the call's recap is written and
    // saved on time all the same.
    backend.channels().replaceNextBodyOf({ "POST", "channel_call_sessions", anaID }, R"({"id": "cut)");
    const auto sessionPosts = [&] {
        const auto requests = backend.channels().requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.method == "POST" && request.target.find("channel_call_sessions") != std::string::npos;
        });
    };
    const auto postsBefore = sessionPosts();
    // Input that comes back before the radar's end debounce has passed continues the first call,
    // which was already asked about: the second call starts once the first has ended (the
    // debounce and two of the radar's 3 s scans after its input stopped). What is left of that is
    // skipped on the program's clock, once two scans' time has really passed since the input
    // stopped (long since, by now): a scan that saw the input is decided before the skip, so none
    // restarts the debounce from the skipped time.
    const auto firstCallEnded
        = firstCallQuiet + std::chrono::seconds(static_cast<int>(CallCapture::CallRadar::endDebounceSeconds) + 6);
    std::this_thread::sleep_until(firstCallQuiet + std::chrono::seconds(6));
    if (const auto left = std::chrono::duration<double>(firstCallEnded - Clock::now()).count(); left > 0)
        ASSERT_TRUE(app.skipClock(left)) << log();
    Background listeningAgain(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
    CallApplicationSpeaker speakerAgain(callApplication);
    ASSERT_GT(speakerAgain.pid(), 0);
    const auto recordAgain
        = waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(recordAgain) << describeControls(app.processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickOn(*recordAgain);
    const auto shareToChannel
        = waitForControl(app.processId(), "Share to #channel", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(shareToChannel) << describeControls(app.processId()) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return sessionPosts() > postsBefore; }, std::chrono::seconds(15)));
    EXPECT_FALSE(controlStartingWith(app.processId(), "# design")) << "a ribbon from a malformed reply";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    savePicture(pictures / "channel-call-malformed-upsert.png");
    clickOn(*shareToChannel);
    std::optional<PlatformTests::AccessibleControl> weeklyEntry;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            weeklyEntry.reset();
            for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
                if (control.role == "menu item" && control.name.ends_with("Weekly sync") && control.laidOut()) {
                    weeklyEntry = control;
                }
            }
            return weeklyEntry.has_value() && PlatformTests::findAccessibleControl(app.processId(), "#design");
        },
        std::chrono::seconds(10)))
        << describeControls(app.processId());
    savePicture(pictures / "channel-call-share-menu.png");
    clickOn(*weeklyEntry);
    // The band's pick makes a session of the channel's type, and the call takes it: the band's
    // row gives way to the ribbon. (The ribbon is read from the picture: once the band has shown
    // its row, the accessibility tree read here keeps the band's children as they were.)
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.channels().rows("channel_call_sessions").size() == 2; }, std::chrono::seconds(20)))
        << log();
    const auto madeByBand = backend.channels().rows("channel_call_sessions")[1];
    EXPECT_EQ(madeByBand["meeting_type_id"], weekly.id);
    EXPECT_EQ(madeByBand["channel_id"], design.id);
    EXPECT_TRUE(app.waitForLog("Corvelle record for channel: the call is in its session", std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return !PlatformTests::findAccessibleControl(app.processId(), "Share to #channel");
    })) << "the band still offers channels to a call in its session";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    savePicture(pictures / "channel-call-shared-by-band.png");

    ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
    speakerAgain.hangUp();
    listeningAgain.end();
    // The Calls page of the hub, where the processing says what it does.
    const auto callsSection = namedAt(app.processId(), "Calls", Side::leftmost);
    ASSERT_TRUE(callsSection && callsSection->x < callsTab->x) << describeControls(app.processId());
    clickOn(*callsSection);
    backend.channels().delayReplies(std::chrono::seconds(20));
    api->scriptTranscriptions({ yourWords, theirWords });
    api->scriptChats({ polished, recap, callTitle });
    // The recap's request waits until the test has read the notice.
    api->holdNextChat(1);
    const auto stopAgain = waitForControl(app.processId(), "Stop recording", std::nullopt);
    ASSERT_TRUE(stopAgain) << describeControls(app.processId()) << log();
    const auto stoppedAt = Clock::now();
    clickOn(*stopAgain);
    EXPECT_TRUE(waitForControl(app.processId(), "Writing the recap\u2026", std::nullopt, std::chrono::seconds(15)))
        << describeControls(app.processId()) << log();
    savePicture(pictures / "channel-call-slow-backend-recap.png");
    api->releaseHeld();
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto calls = savedCalls();
            return calls.size() == 2 && std::all_of(calls.begin(), calls.end(), [](const auto& call) {
                return call.summary && call.summary->find("Friday") != std::string::npos;
            });
        },
        std::chrono::seconds(18)))
        << log();
    EXPECT_LT(secondsSince(stoppedAt), 20.0) << "the recap waited for the channel";
    EXPECT_EQ(backend.channels().rows("channel_recordings").size(), 2U) << "the held upload landed early";
    savePicture(pictures / "channel-call-slow-backend-saved.png");
    // Once the backend answers again, the call's side lands in the session the band made.
    backend.channels().delayReplies(std::chrono::milliseconds(0));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.channels().rows("channel_recordings").size() == 3; }, std::chrono::seconds(60)))
        << log();
    EXPECT_EQ(backend.channels().rows("channel_recordings")[2]["session_id"], madeByBand["id"]);
    EXPECT_TRUE(waitForControl(
        app.processId(), "Shared to #design as Weekly sync \u00B7 Undo", std::nullopt, std::chrono::seconds(15)))
        << describeControls(app.processId()) << log();

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(30)), 0) << log();
    bosPresence.reset();
    std::system(channelCallSessionClear);
}

namespace {

// The program's ghost: its smallest viewable window.
GhostX11::Window callersGhostOf(const ProgramRun& app)
{
    GhostX11::Window found = 0;
    PlatformTests::waitUntil([&] {
        long smallest = 0;
        found = 0;
        for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
            if (!GhostX11::readBack(window).viewable) {
                continue;
            }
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

} // namespace

// Ana, signed in with her channel "design", records through the ghost's "Record for #channel…":
// she picks the channel, the meeting type "Weekly sync" and who may see the analysis in the
// sheet's menus, and "Start recording" starts the call with its ribbon. At its stop her side goes
// to the channel at once with "Shared to #design as Weekly sync · Undo", whose Undo takes her
// row back out of the backend. A second call the same way, with the backend refusing the
// withdrawal, keeps its row and says "Couldn't undo the share." for six seconds. A third's upload
// is refused and offered again; a fourth's session cannot be made, and that call, saved like the
// others, is shared later from the Calls page into the first call's session.
TEST_F(EndToEndCall, ACallRecordedForAChannelIsSharedAtItsStopAndItsUndoWithdrawsItOrSaysItCouldNot)
{
    TestPeers::FakeBackend backend;
    startChannelCall(backend);
    ASSERT_FALSE(HasFatalFailure());
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto curl = Support::CurlHttpTransport::create();
    const auto ana = [&] {
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
            CorvelleApp::AccountsArea::openSessionStore(), std::make_shared<Support::SystemClock>(), curl->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        return client.signIn("ana@example.com", "a long password");
    }();
    ChannelsKit::ChannelsClient anasClient(ChannelsKit::ChannelsClient::Configuration {
        .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
        .apikey = backend.publishableKey(),
        .identityProvider =
            [ana](std::stop_token) {
                return ChannelsKit::ChannelsIdentity { ana.accessToken, ana.userID, ana.email };
            },
        .transport = curl->transport(),
    });
    const auto design = anasClient.createChannel("design");
    const auto weekly = anasClient.createMeetingType(
        design.id, "Weekly sync", std::string("\U0001F4C5"), "teal", std::nullopt, "channel", "weekly", false, 0);
    {
        json settings { { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" },
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "backend.realtimeURL", backend.realtimeURL().string() } };
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }

    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y", std::chrono::seconds(40))) << log();
    const auto pid = app.processId();
    const auto pictures = picturesIn(folder);
    const auto ghost = callersGhostOf(app);
    ASSERT_NE(ghost, 0U);
    const auto sides = [&] { return backend.channels().rows("channel_recordings"); };
    // Today as "MMM d" in the local zone.
    const auto today = [] {
        const auto now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char month[8] = {};
        std::strftime(month, sizeof month, "%b", &local);
        return std::string(month) + " " + std::to_string(local.tm_mday);
    }();

    // One call through the sheet: the menus' picks show on their rows, and Start begins the call,
    // with its ribbon when its session was made; the user speaks and stops it.
    const auto recordForDesign = [&](const std::string& round, bool ribbon) {
        // The ghost's menu is not in the accessibility tree: it shows as the white under the
        // ghost's frame, and the keyboard picks "Record for #channel…", second from its bottom
        // (Quit; screen sharing is greyed and passed over). A right click on a loaded desktop can come before the ghost
        // takes input: it is tried at most three times.
        const auto frame = GhostX11::geometry(ghost);
        const int x = frame.x + frame.width / 2;
        const auto menuShown = [&] {
            const auto shot = GhostX11::screenshot();
            return ((shot.at(x - 40, frame.y + frame.height + 20) >> 8) & 0xFF) > 0xC0;
        };
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            GhostX11::click(x, frame.y + frame.height * 3 / 5, 3);
            shown = PlatformTests::waitUntil(menuShown, std::chrono::seconds(4));
        }
        ASSERT_TRUE(shown) << log();
        savePicture(pictures / ("record-for-channel-" + round + "-menu.png"));
        for (int up = 0; up < 2; ++up) {
            ASSERT_EQ(runCommand("xdotool key Up"), 0);
        }
        ASSERT_EQ(runCommand("xdotool key Return"), 0);
        const auto channel = waitForControl(pid, "Channel, design", std::nullopt, std::chrono::seconds(15));
        ASSERT_TRUE(channel) << describeControls(pid) << log();
        // The sheet opens beside the ghost, not over it nor in a corner of the screen: its rows
        // are on one side of the ghost, within the sheet's height of the ghost's middle.
        EXPECT_TRUE(channel->x + channel->width < frame.x || channel->x > frame.x + frame.width)
            << "the sheet's channel row at x " << channel->x << ", the ghost at " << frame.x << "+" << frame.width;
        EXPECT_LT(std::abs(channel->centreY() - (frame.y + static_cast<int>(frame.height) / 2)), 560)
            << "the sheet's channel row at y " << channel->y << ", the ghost at " << frame.y;
        // Each of the sheet's menus is a popup of its own, which the accessibility tree does not
        // hold either: once it shows, the keyboard picks the entry `downs` from its top.
        // The band under a row, where its menu pops up over the sheet.
        const auto bandUnder = [](const PlatformTests::AccessibleControl& row) {
            const auto shot = GhostX11::screenshot();
            std::vector<std::uint32_t> band;
            for (int y = row.y + row.height + 4; y < std::min(shot.height, row.y + row.height + 64); ++y) {
                for (int x = row.x; x < std::min(shot.width, row.x + row.width); ++x) {
                    band.push_back(shot.at(x, y));
                }
            }
            return band;
        };
        const auto pick = [&](const std::string& row, int downs, const std::string& picked) {
            const auto shown = controlStartingWith(pid, row + ", ");
            ASSERT_TRUE(shown) << describeControls(pid);
            const auto before = bandUnder(*shown);
            clickOn(*shown);
            ASSERT_TRUE(PlatformTests::waitUntil([&] { return bandUnder(*shown) != before; }, std::chrono::seconds(5)))
                << "no menu popped up for " << row;
            savePicture(pictures / ("record-for-channel-" + round + "-" + row + ".png"));
            for (int down = 0; down < downs; ++down) {
                ASSERT_EQ(runCommand("xdotool key Down"), 0);
            }
            ASSERT_EQ(runCommand("xdotool key Return"), 0);
            // The row reads the pick (a type with its emoji before its name).
            ASSERT_TRUE(PlatformTests::waitUntil(
                [&] {
                    const auto now = controlStartingWith(pid, row + ", ");
                    return now && now->name.ends_with(" " + picked);
                },
                std::chrono::seconds(5)))
                << describeControls(pid);
        };
        // "None", then the channel's one type; "Everyone who can see the call", then "Participants
        // only".
        pick("Meeting type", 2, "Weekly sync");
        if (HasFatalFailure()) {
            return;
        }
        pick("Who can see this analysis", 2, "Participants only");
        if (HasFatalFailure()) {
            return;
        }
        savePicture(pictures / ("record-for-channel-" + round + "-sheet.png"));
        const auto start = waitForControl(pid, "Start recording", std::nullopt, std::chrono::seconds(5));
        ASSERT_TRUE(start) << describeControls(pid);
        clickOn(*start);

        const auto bar = waitForControl(pid, "Stop recording", std::nullopt, std::chrono::seconds(30));
        ASSERT_TRUE(bar) << describeControls(pid) << log();
        if (ribbon) {
            // The chosen session's title: the type and the day ("Weekly sync · Dec 20"), with
            // the type's chip.
            const auto headline = waitForControl(pid, "# design \u00B7 Weekly sync \u00B7 " + today + ", Weekly sync",
                "label", std::chrono::seconds(30));
            ASSERT_TRUE(headline) << describeControls(pid) << log();
            savePicture(pictures / ("record-for-channel-" + round + "-ribbon.png"));
        } else {
            ASSERT_TRUE(waitForControl(pid, "Couldn't reach #design \u2014 this call stays on this computer.",
                std::nullopt, std::chrono::seconds(20)))
                << describeControls(pid) << log();
            savePicture(pictures / ("record-for-channel-" + round + "-unreachable.png"));
            EXPECT_FALSE(controlStartingWith(pid, "# design")) << "a ribbon without a session";
        }
        ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);
        api->scriptTranscriptions({ yourWords, theirWords });
        api->scriptChats({ polished, recap, callTitle });
        const auto stop = waitForControl(pid, "Stop recording", std::nullopt);
        ASSERT_TRUE(stop) << describeControls(pid) << log();
        clickOn(*stop);
    };
    const auto sharedShows = [&](const std::string& round) {
        const bool shown = waitForControl(
            pid, "Shared to #design as Weekly sync \u00B7 Undo", std::nullopt, std::chrono::seconds(30))
                               .has_value();
        savePicture(pictures / ("record-for-channel-" + round + "-shared.png"));
        return shown;
    };
    // Each call is saved with its recap, whatever the channel did.
    const auto savedWithRecap = [&](std::size_t count) {
        return PlatformTests::waitUntil(
            [&] {
                const auto calls = savedCalls();
                return calls.size() == count && std::all_of(calls.begin(), calls.end(), [](const auto& call) {
                    return call.summary && call.summary->find("Friday") != std::string::npos;
                });
            },
            std::chrono::seconds(40));
    };

    recordForDesign("first", true);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(sharedShows("first")) << describeControls(pid) << log();
    ASSERT_EQ(sides().size(), 1U) << log();
    const auto first = sides()[0];
    EXPECT_EQ(first["shared_by"], anaID);
    EXPECT_EQ(first["meeting_type_id"], weekly.id);
    const auto sessions = backend.channels().rows("channel_call_sessions");
    ASSERT_EQ(sessions.size(), 1U);
    EXPECT_EQ(first["session_id"], sessions[0]["id"]);
    EXPECT_EQ(sessions[0]["channel_id"], design.id);
    EXPECT_EQ(sessions[0]["meeting_type_id"], weekly.id);
    EXPECT_FALSE(first.value("segments", json::array()).empty()) << first.dump();
    auto undo = waitForControl(pid, "Undo", std::nullopt, std::chrono::seconds(5));
    ASSERT_TRUE(undo) << describeControls(pid);
    clickOn(*undo);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return sides().empty(); }, std::chrono::seconds(15)))
        << "Undo left the side in the channel\n"
        << log();

    // The second call, its withdrawal refused: the row stays and the pin says so for 6 s.
    recordForDesign("second", true);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(sharedShows("second")) << describeControls(pid) << log();
    ASSERT_EQ(sides().size(), 1U) << log();
    backend.channels().failNextOf({ "DELETE", "channel_recordings", anaID }, 500);
    undo = waitForControl(pid, "Undo", std::nullopt, std::chrono::seconds(5));
    ASSERT_TRUE(undo) << describeControls(pid);
    clickOn(*undo);
    ASSERT_TRUE(waitForControl(pid, "Couldn't undo the share.", std::nullopt, std::chrono::seconds(15)))
        << describeControls(pid) << log();
    const auto pinned = Clock::now();
    savePicture(pictures / "record-for-channel-undo-failed.png");
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return !PlatformTests::findAccessibleControl(pid, "Couldn't undo the share."); },
            std::chrono::seconds(15)));
    EXPECT_GT(secondsSince(pinned), 4.5) << "the pin left early";
    EXPECT_LT(secondsSince(pinned), 8.5) << "the pin stayed too long";
    EXPECT_EQ(sides().size(), 1U) << "a refused withdrawal keeps the side";
    EXPECT_TRUE(savedWithRecap(2)) << log();

    // The third call's upload is refused: the ghost offers it again, and its Share uploads it.
    backend.channels().failNextOf({ "POST", "channel_recordings", anaID }, 500);
    recordForDesign("third", true);
    if (HasFatalFailure()) {
        return;
    }
    const auto retry = waitForControl(
        pid, "Couldn't share to #design. Try again? Share or Not now", std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(retry) << describeControls(pid) << log();
    savePicture(pictures / "record-for-channel-share-failed.png");
    EXPECT_EQ(sides().size(), 1U);
    const auto share = waitForControl(pid, "Share", std::nullopt);
    ASSERT_TRUE(share) << describeControls(pid);
    clickOn(*share);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return sides().size() == 2; }, std::chrono::seconds(20))) << log();
    EXPECT_TRUE(savedWithRecap(3)) << log();

    // The fourth call's session cannot be made: the ghost says the call stays here (above), it
    // has no ribbon, and it is saved as any other.
    backend.channels().failNextOf({ "POST", "channel_call_sessions", anaID }, 500);
    recordForDesign("fourth", false);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(savedWithRecap(4)) << log();
    EXPECT_EQ(sides().size(), 2U) << "nothing of the fourth call reached the channel";

    // The fourth call is shared later from the Calls page: "#design", "Weekly sync" offers the
    // first call's session (its side was withdrawn), and Add puts the saved call's side in it.
    const auto firstSession = first["session_id"].get<std::string>();
    {
        // A second start hands over to the running program, which shows its hub.
        ProgramRun second({}, environment, folder / "second.log");
        ASSERT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    }
    const auto section = waitForControl(pid, "Calls", "push button", std::chrono::seconds(30));
    ASSERT_TRUE(section) << describeControls(pid) << log();
    clickOn(*section);
    // The newest of the four saved calls, all titled alike, is the topmost card.
    std::optional<PlatformTests::AccessibleControl> newest;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        newest.reset();
        for (const auto& control : PlatformTests::accessibleControls(pid)) {
            if (control.role == "push button" && control.name == callTitle && (!newest || control.y < newest->y)) {
                newest = control;
            }
        }
        return newest.has_value();
    })) << describeControls(pid);
    clickOn(*newest);
    const auto shareMenu = waitForControl(pid, "Share to #channel", std::nullopt, std::chrono::seconds(15));
    ASSERT_TRUE(shareMenu) << describeControls(pid) << log();
    clickOn(*shareMenu);
    const auto channelEntry = waitForControl(pid, "#design", std::nullopt, std::chrono::seconds(5));
    ASSERT_TRUE(channelEntry) << describeControls(pid);
    clickOn(*channelEntry);
    std::optional<PlatformTests::AccessibleControl> typeEntry;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        for (const auto& control : PlatformTests::accessibleControls(pid)) {
            if (control.name.ends_with(" Weekly sync") && control.role.find("menu") != std::string::npos) {
                typeEntry = control;
            }
        }
        return typeEntry.has_value();
    })) << describeControls(pid);
    savePicture(pictures / "record-for-channel-share-saved-menu.png");
    clickOn(*typeEntry);
    // The offer's Add, on the row of its question.
    std::optional<PlatformTests::AccessibleControl> question;
    std::optional<PlatformTests::AccessibleControl> add;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            question = controlStartingWith(pid, "Add to ");
            add.reset();
            for (const auto& control : PlatformTests::accessibleControls(pid)) {
                if (question && control.name == "Add" && std::abs(control.centreY() - question->centreY()) <= 10) {
                    add = control;
                }
            }
            return add.has_value();
        },
        std::chrono::seconds(15)))
        << describeControls(pid) << log();
    EXPECT_EQ(question->name, "Add to Weekly sync \u00B7 " + today + "?");
    savePicture(pictures / "record-for-channel-share-saved-offer.png");
    clickOn(*add);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !controlStartingWith(pid, "Add to "); }, std::chrono::seconds(5)))
        << "the offer stayed after Add\n"
        << describeControls(pid);
    const auto requests = [&] {
        std::string text;
        for (const auto& request : backend.channels().requests()) {
            text += request.method + " " + request.target + "\n";
        }
        return text;
    };
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return sides().size() == 3; }, std::chrono::seconds(20)))
        << requests() << log();
    const auto added = sides().back();
    EXPECT_EQ(added["session_id"], firstSession) << added.dump();
    EXPECT_EQ(added["shared_by"], anaID);
    EXPECT_EQ(backend.channels().rows("channel_call_sessions").size(), 3U) << "the saved call made no session";

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
    std::system(channelCallSessionClear);
}

// The calls folder on a disk that fills up a few seconds into the call: the companion says which
// side stopped recording, and the stopped track stays a valid WAV of what was written.
TEST_F(EndToEndCall, ATrackThatCannotBeWrittenOnAFullDiskIsSaidAndWhatItWroteIsKept)
{
    disableLiveTranscription();
    TestSupport::SmallDisk disk(160 * 1024, folder / "data" / "Corvelle" / "calls");
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    ZoomCall call;
    ASSERT_NO_FATAL_FAILURE(record(app, call));

    const std::string micStopped = std::string("Corvelle notice: ") + CorvelleApp::CallRoad::micTrackStoppedNotice;
    const std::string systemStopped
        = std::string("Corvelle notice: ") + CorvelleApp::CallRoad::systemTrackStoppedNotice;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return app.logContains(micStopped) || app.logContains(systemStopped); }, std::chrono::seconds(40)))
        << log();
    EXPECT_TRUE(app.waitForLog("Corvelle mic-notice path=shown")) << log();
    const auto calls = savedCalls();
    ASSERT_EQ(calls.size(), 1u) << log();
    const std::filesystem::path callFolder = *calls.front().audioRef;
    const auto stopped = callFolder / (app.logContains(micStopped) ? "mic.wav" : "system.wav");
    const auto file = readFile(stopped);
    const auto contents = CaptureKit::WAV::read(CaptureKit::Bytes(file.begin(), file.end()));
    ASSERT_TRUE(contents) << "a valid WAV while the call still runs";
    EXPECT_GT(contents->pcm.size(), 0u);
    EXPECT_EQ(contents->pcm.size() + CaptureKit::WAV::headerSize, file.size());
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_LE(CorvelleAppTests::occurrences(log(), micStopped), 1u) << "said once per track";
    EXPECT_LE(CorvelleAppTests::occurrences(log(), systemStopped), 1u) << "said once per track";
}

// The ghost's menu through the program's own wiring, signed in with a channel: while a call
// application plays it offers to record that application's call, starts the recording, reads
// "Stop recording" without the channel's entry while it runs, and stops it; the call is then on
// the Calls page. Without a sound server, its "Record call" leaves the ghost needing the user
// and the page's notice saying so.
TEST_F(EndToEndCall, TheGhostsMenuRecordsTheCallInFrontStopsItAndAFailedStartShowsTheGhostNeedingYou)
{
    TestPeers::FakeBackend backend;
    std::system(channelCallSessionClear);
    disableLiveTranscription();
    api->mountProxyFunctions(backend);
    backend.start();
    backend.addUser("ana@example.com", "a long password");
    const auto curl = Support::CurlHttpTransport::create();
    AccountKit::SupabaseAuthClient auth(backend.authURL(), backend.publishableKey(),
        CorvelleApp::AccountsArea::openSessionStore(), std::make_shared<Support::SystemClock>(), curl->transport(),
        std::make_shared<Support::ThreadPoolExecutor>(2));
    const auto ana = auth.signIn("ana@example.com", "a long password");
    ChannelsKit::ChannelsClient channels(ChannelsKit::ChannelsClient::Configuration {
        .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
        .apikey = backend.publishableKey(),
        .identityProvider =
            [ana](std::stop_token) { return ChannelsKit::ChannelsIdentity { ana.accessToken, ana.userID, ana.email }; },
        .transport = curl->transport(),
    });
    channels.createChannel("design");
    {
        json settings { { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" },
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "backend.realtimeURL", backend.realtimeURL().string() } };
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }
    const auto pictures = picturesIn(folder);

    // The menu pops up under the pointer at the ghost; it is not in the accessibility tree, so
    // the program's log says what its call entries read, and the keyboard picks them.
    const auto openMenu = [&](const ProgramRun& app, const std::string& name) {
        const auto ghost = callersGhostOf(app);
        // Which of its windows the window manager lists, and what the program said, for a ghost
        // that is not there.
        ASSERT_NE(ghost, 0U) << GhostX11::windowsOfProcess(app.processId()).size()
                             << " windows of the program listed, none viewable\n"
                             << app.log();
        const auto frame = GhostX11::geometry(ghost);
        const int x = frame.x + frame.width / 2;
        const auto menusBefore = CorvelleAppTests::occurrences(app.log(), "Corvelle ghost menu: ");
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            GhostX11::click(x, frame.y + frame.height * 3 / 5, 3);
            shown = PlatformTests::waitUntil(
                [&] { return CorvelleAppTests::occurrences(app.log(), "Corvelle ghost menu: ") > menusBefore; },
                std::chrono::seconds(4));
        }
        ASSERT_TRUE(shown) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        savePicture(pictures / ("ghost-menu-" + name + ".png"));
    };
    const auto lastMenu = [](const ProgramRun& app) {
        const auto text = app.log();
        const auto at = text.rfind("Corvelle ghost menu: ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    // From the bottom, disabled entries passed over: Quit, then `ups` - 1 entries above it.
    const auto pick = [](int ups) {
        for (int up = 0; up < ups; ++up) {
            ASSERT_EQ(runCommand("xdotool key Up"), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        ASSERT_EQ(runCommand("xdotool key Return"), 0);
    };

    {
        ProgramRun app({}, environment, folder / "corvelle.log");
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y", std::chrono::seconds(40))) << log();
        const std::vector<std::string> callApplication { "PULSE_PROP=application.process.binary=zoom" };
        Background listening(
            { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, callApplication);
        CallApplicationSpeaker speaker(callApplication);
        ASSERT_GT(speaker.pid(), 0);
        // The radar has seen the call once its prompt shows.
        ASSERT_TRUE(waitForControl(app.processId(), "Record this call", std::nullopt, std::chrono::seconds(30)))
            << describeControls(app.processId()) << log();

        openMenu(app, "call-in-front");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(lastMenu(app), "Corvelle ghost menu: \"Record Zoom call\", record for a channel");
        // Quit (screen sharing is greyed and passed over), "Record for #channel…", the call.
        pick(3);
        std::vector<AppCore::Recording> calls;
        ASSERT_TRUE(PlatformTests::waitUntil([&] {
            calls = savedCalls();
            return calls.size() == 1;
        })) << log();
        EXPECT_EQ(calls.front().appTarget, "us.zoom.xos") << "the menu's start scopes the tap to the call in front";
        ASSERT_TRUE(waitForControl(app.processId(), "Call notes", "text")) << describeControls(app.processId());
        ASSERT_EQ(runCommand("paplay -d micfeed '" + (folder / "you.wav").string() + "'"), 0);

        openMenu(app, "while-recording");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(lastMenu(app), "Corvelle ghost menu: \"Stop recording\"") << "no channel's entry while recording";
        api->scriptTranscriptions({ yourWords, theirWords });
        api->scriptChats({ polished, recap, callTitle });
        pick(2);
        ASSERT_TRUE(PlatformTests::waitUntil(
            [&] {
                calls = savedCalls();
                return calls.size() == 1 && calls.front().summary.has_value();
            },
            std::chrono::seconds(30)))
            << log();
        EXPECT_EQ(calls.front().title, callTitle);

        // The call is on the Calls page.
        debug("hub-open");
        const auto callsSection = PlatformTests::waitForSteadyControl(
            app.processId(), "Calls", std::nullopt, std::chrono::seconds(20));
        ASSERT_TRUE(callsSection) << describeControls(app.processId());
        clickOn(*namedAt(app.processId(), "Calls", Side::leftmost));
        EXPECT_FALSE(nameHoldingWithin(app.processId(), callTitle, std::chrono::seconds(15)).empty())
            << describeControls(app.processId());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        savePicture(pictures / "ghost-menu-call-on-the-calls-page.png");
        EXPECT_FALSE(app.logContains("unknown symbol name")) << log();
        speaker.hangUp();
        listening.end();
        app.terminate();
        EXPECT_EQ(app.waitForExit(std::chrono::seconds(30)), 0) << log();
    }

    // The sound server is gone for this run.
    auto silent = environment;
    silent.push_back("PULSE_SERVER=unix:" + (folder / "no-sound-server").string());
    ProgramRun app({}, silent, folder / "corvelle-silent.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y", std::chrono::seconds(40)))
        << app.log();
    openMenu(app, "without-sound");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lastMenu(app), "Corvelle ghost menu: \"Record call\", record for a channel");
    const auto needsYouBefore = CorvelleAppTests::occurrences(app.log(), "Corvelle ghost activity: needsYou");
    pick(3);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return CorvelleAppTests::occurrences(app.log(), "Corvelle ghost activity: needsYou") > needsYouBefore;
    })) << app.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    savePicture(pictures / "ghost-needs-you-after-a-failed-call-start.png");
    debug("hub-open");
    ASSERT_TRUE(PlatformTests::waitForSteadyControl(app.processId(), "Calls", std::nullopt, std::chrono::seconds(20)))
        << describeControls(app.processId());
    clickOn(*namedAt(app.processId(), "Calls", Side::leftmost));
    // Without a sound server the microphone is the first part that cannot start.
    EXPECT_EQ(nameHoldingWithin(app.processId(), "microphone", std::chrono::seconds(15)),
        CaptureKit::MicCaptureError::couldNotGrabMicrophone)
        << describeControls(app.processId());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture(pictures / "calls-page-after-a-failed-call-start.png");
    EXPECT_EQ(savedCalls().size(), 1U) << "a failed start writes no call";
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(30)), 0) << app.log();
    std::system(channelCallSessionClear);
}

// The library's disk fills up during a call (the tracks keep a disk of their own): the notes the
// user types cannot be saved, and they wait in the recovery panel with a notice in Zib's voice,
// not only in the log.
TEST_F(EndToEndCall, CallNotesTheFullLibraryDiskRefusesWaitInTheRecoveryPanelWithANotice)
{
    const auto data = folder / "data" / "Corvelle";
    TestSupport::SmallDisk library(8 * 1024 * 1024, data);
    disableLiveTranscription();
    TestSupport::SmallDisk tracks(64 * 1024 * 1024, data / "calls");
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    ZoomCall call;
    ASSERT_NO_FATAL_FAILURE(record(app, call));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return savedCalls().size() == 1; })) << log();
    const auto notes = waitForControl(app.processId(), "Call notes", "text");
    ASSERT_TRUE(notes) << describeControls(app.processId()) << log();

    // dd ends with an error once no byte more fits.
    runCommand("dd if=/dev/zero of='" + (data / "filler").string() + "' bs=64k >/dev/null 2>&1");
    ASSERT_EQ(std::filesystem::space(data).available, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clickOn(*notes);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char c : typedNote) {
        PlatformTests::pressKey(std::string(1, c));
        PlatformTests::releaseKey(std::string(1, c));
    }
    EXPECT_TRUE(app.waitForLog(std::string("Corvelle notice: ") + CorvelleApp::CallRoad::callNotesUnsavedNotice))
        << log();
    EXPECT_TRUE(app.waitForLog("Corvelle balloon shown kind=recovery")) << log();
    const auto kept = waitForControl(app.processId(), typedNote, std::nullopt);
    EXPECT_TRUE(kept) << "the notes are not in a panel\n" << describeControls(app.processId()) << log();
    EXPECT_TRUE(waitForControl(app.processId(), "Here's what couldn't be saved.", std::nullopt))
        << describeControls(app.processId());
    savePicture(picturesIn(folder) / "call-notes-unsaved.png");
    const auto rows = savedCalls();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows.front().notes, typedNote) << "the notes were saved: the disk was not full for them";
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(1)), -1) << "the program runs on\n" << log();
    call.speaker.hangUp();
    call.listening.end();
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(20)), 0) << log();
}
