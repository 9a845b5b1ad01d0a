// The companion's room after a real week: two takes dictated into two applications' windows and a
// call recorded from its radar prompt, through the real program and the fake speech service on
// the private desktop. The hub then opens on the room: the coat the call's recap earned plays its
// ceremony, the week card counts the saved takes and the call, the missions board shows the
// Scribe's mission walked and the Tailor's at two apps of three; the naming card takes "Pip", a
// double click on the ghost asks before recording, in his name, and the Scribe's coat worn in the
// wardrobe dresses the ghost on the desktop at once and after a restart.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CallCapture/CallRadar.h"
#include "CorvelleApp/Calls/CallApplication.h"
#include "CorvelleApp/Calls/CallsArea.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/SingleInstance.h"
#include "Store/SQLiteStore.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndRoomWalkTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;

void typeKey(const char* key, bool shifted = false)
{
    if (shifted) {
        PlatformTests::pressKey("Shift_L");
    }
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    if (shifted) {
        PlatformTests::releaseKey("Shift_L");
    }
}

// What the program shows to assistive technology now, for a failure message.
std::string controls(const CorvelleAppTests::ProgramRun& app)
{
    std::string text = "\nthe program's controls:\n";
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        text += "  " + control.role + " \"" + control.name + "\" at " + std::to_string(control.x) + ","
            + std::to_string(control.y) + " " + std::to_string(control.width) + "x" + std::to_string(control.height)
            + "\n";
    }
    return text;
}

// The first showing control whose name begins with `prefix`.
std::optional<PlatformTests::AccessibleControl> startingWith(
    const CorvelleAppTests::ProgramRun& app, const std::string& prefix)
{
    std::optional<PlatformTests::AccessibleControl> found;
    PlatformTests::waitUntil(
        [&] {
            for (const auto& control : PlatformTests::accessibleControls(
                     app.processId(), [&](const std::string& name) { return name.rfind(prefix, 0) == 0; })) {
                if (control.name.rfind(prefix, 0) == 0 && control.width > 0) {
                    found = control;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return false;
        },
        std::chrono::seconds(30));
    return found;
}

// The ghost's window: the program's small client window (the hub's is far larger).
GhostX11::Window ghostWindowOf(const CorvelleAppTests::ProgramRun& app)
{
    GhostX11::Window found = 0;
    PlatformTests::waitUntil([&] {
        for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
            const auto frame = GhostX11::geometry(window);
            if (GhostX11::readBack(window).viewable && frame.width <= 320 && frame.height <= 320) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

// A point of the ghost's drawn body as the screen shows it: the middle of the classic coat's light
// pixels inside his window (the window's corners are see-through and take no click), leaving out
// what lies over `covered` (the hub's window, light itself).
std::optional<std::pair<int, int>> ghostBodyPoint(
    const GhostX11::Geometry& frame, const PlatformTests::AccessibleControl& covered)
{
    const auto shot = GhostX11::screenshot();
    long sumX = 0;
    long sumY = 0;
    long count = 0;
    for (int y = std::max(frame.y, 0); y < frame.y + frame.height && y < shot.height; ++y) {
        for (int x = std::max(frame.x, 0); x < frame.x + frame.width && x < shot.width; ++x) {
            if (x >= covered.x && x < covered.x + covered.width && y >= covered.y && y < covered.y + covered.height) {
                continue;
            }
            const auto pixel = shot.at(x, y);
            if (((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) > 0xC0 && (pixel & 0xFF) > 0xC0) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 50) {
        return std::nullopt;
    }
    return std::pair { static_cast<int>(sumX / count), static_cast<int>(sumY / count) };
}

// The ghost's pixels in the Scribe's warm parchment (red well above blue), leaving out what lies
// over `covered`; the classic coat is near white with a blue shade, the desktop black.
int scribePixels(const GhostX11::Screenshot& shot, const GhostX11::Geometry& ghost,
    const std::optional<PlatformTests::AccessibleControl>& covered)
{
    int count = 0;
    for (int y = std::max(ghost.y, 0); y < ghost.y + ghost.height && y < shot.height; ++y) {
        for (int x = std::max(ghost.x, 0); x < ghost.x + ghost.width && x < shot.width; ++x) {
            if (covered && x >= covered->x && x < covered->x + covered->width && y >= covered->y
                && y < covered->y + covered->height) {
                continue;
            }
            const auto pixel = shot.at(x, y);
            const int red = static_cast<int>((pixel >> 16) & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            count += red >= 0x90 && red >= blue + 0x18 ? 1 : 0;
        }
    }
    return count;
}

// A saved take's words, as spaces separate them.
int spokenWords(const std::string& text)
{
    std::istringstream words(text);
    int count = 0;
    for (std::string word; words >> word;) {
        ++count;
    }
    return count;
}

class EndToEndRoomWalk : public CorvelleAppTests::HubProgram {
protected:
    // A take through the talk key into the window in front: the user speaks `speech` into the
    // microphone; the window receives the enhanced text.
    // One take into `window`, done once the window shows its text and the program has ended the
    // take (its timing line): a window closed before that moves the focus under a take still
    // confirming its last words.
    static void dictate(const CorvelleAppTests::ProgramRun& app, const PlatformTests::TestTextWindow& window,
        const std::filesystem::path& speech)
    {
        const auto takesEnded
            = [&app] { return CorvelleAppTests::occurrences(app.log(), "Corvelle dictation timing "); };
        const auto before = takesEnded();
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PlatformTests::releaseKey("Super_R");
        const std::string enhanced = CorvelleAppTests::FakeSpeechService::defaultEnhanced;
        ASSERT_EQ(window.waitForText(enhanced), enhanced);
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return takesEnded() > before; }, std::chrono::seconds(20)))
            << "the take never ended\n"
            << app.log();
    }

    void debug(const std::string& probe) const
    {
        const auto socket = folder / "runtime" / "corvelle" / "instance.socket";
        EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "debug " + probe }),
            Platform::SingleInstance::HandOff::delivered);
    }

    std::vector<AppCore::Recording> stored(AppCore::Recording::Kind kind) const
    {
        std::vector<AppCore::Recording> found;
        try {
            Store::SQLiteStore store(database().string());
            for (const auto& recording : store.allRecordings()) {
                if (recording.kind == kind) {
                    found.push_back(recording);
                }
            }
        } catch (const std::exception&) {
        }
        return found;
    }
};

} // namespace

TEST_F(EndToEndRoomWalk, TwoTakesAndARecordedCallFillHisWeekEarnTheScribesCoatAndTheNamedGhostAsksBeforeRecording)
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
    const auto callRaw = folder / "call.wav";
    const auto callSpeech = folder / "call16.wav";
    ASSERT_EQ(std::system(("espeak-ng -w '" + callRaw.string()
                              + "' 'I think we should ship the new release on Friday' && sox '" + callRaw.string()
                              + "' -r 16000 -c 1 -b 16 '" + callSpeech.string() + "' pad 0.5 0.3")
                              .c_str()),
        0);
    CorvelleAppTests::FakeSpeechService api(CorvelleAppTests::FakeSpeechService::Realtime::speaks);
    settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api.port()) + "/v1\"}\n";
    // The call is recorded without live transcription: its tracks are transcribed at its end.
    fillLibrary(0, { CorvelleApp::CallsArea::liveDisabledFlag });
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");

    // Two takes, each into a window of another application.
    auto first = std::make_unique<PlatformTests::TestTextWindow>(
        PlatformTests::TestTextWindow::Toolkit::gtk, "org.corvelle.RoomFirstWriter");
    ASSERT_TRUE(first->waitUntilFocused());
    auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(first->waitUntilFocused());
    dictate(*app, *first, speech);
    ASSERT_FALSE(HasFatalFailure()) << log();
    first.reset();
    PlatformTests::TestTextWindow second(PlatformTests::TestTextWindow::Toolkit::gtk, "org.corvelle.RoomSecondWriter");
    ASSERT_TRUE(second.waitUntilFocused());
    dictate(*app, second, speech);
    ASSERT_FALSE(HasFatalFailure()) << log();
    // Each take is saved with the text the window received.
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto takes = stored(AppCore::Recording::Kind::dictation);
        return takes.size() == 2 && std::all_of(takes.begin(), takes.end(), [](const auto& take) {
            return take.transcript == CorvelleAppTests::FakeSpeechService::defaultEnhanced;
        });
    })) << log();
    int words = 0;
    for (const auto& take : stored(AppCore::Recording::Kind::dictation)) {
        words += spokenWords(take.transcript);
    }

    // A call: the call application listens to the microphone and plays into the speaker; the
    // radar offers to record it, the user speaks, the call ends and its recap is written.
    CallWalks::Background listening({ "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" },
        CallWalks::callApplicationProperties);
    CallWalks::Background speaking({ "/bin/sh", "-c",
                                       "exec /usr/bin/pacat --playback --raw --format=s16le --rate=16000 --channels=1 "
                                       "--client-name=Zoom --device=spk --latency-msec=40 < /dev/zero" },
        CallWalks::callApplicationProperties);
    ASSERT_TRUE(listening.started() && speaking.started());
    const auto record = waitForControl(*app, "Record this call");
    ASSERT_TRUE(record) << log() << controls(*app);
    clickCentre(*record);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return stored(AppCore::Recording::Kind::call).size() == 1; }))
        << log();
    ASSERT_EQ(std::system(("paplay -d micfeed '" + callSpeech.string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    speaking.end();
    listening.end();
    const auto callQuiet = std::chrono::steady_clock::now();
    api.scriptTranscriptions({ "I think we should ship the new release on Friday" });
    api.scriptChats({ "You: We should ship the new release on Friday.",
        "You want to ship the release on Friday.", "Friday release" });
    debug("call-stop");
    const auto stop = waitForControl(*app, "Stop recording");
    ASSERT_TRUE(stop) << log() << controls(*app);
    clickCentre(*stop);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto calls = stored(AppCore::Recording::Kind::call);
            return calls.size() == 1 && calls.front().summary.has_value();
        },
        std::chrono::seconds(60)))
        << log();

    // The recap earned the Scribe's coat.
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        Store::SQLiteStore store(database().string());
        const auto owned = store.ownedSkins();
        return std::any_of(owned.begin(), owned.end(), [](const auto& skin) { return skin.skinID == "skin_scribe"; });
    })) << log();

    // The hub opens on the room: the coat's ceremony plays first and ends.
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony playing id=1 cer=cer_skin_unlock")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    savePicture("room-walk-scribe-ceremony");
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony finished id=1")) << log();
    ASSERT_TRUE(waitForControl(*app, "Zib \u2014 tap to poke him", "push button")) << log() << controls(*app);
    // The scrim fades out over its fade time once the ceremony has finished.
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return !shows(*app, "Ceremony playing \u2014 tap to continue"); }, std::chrono::seconds(5)))
        << controls(*app);
    const std::string week = "This week: " + std::to_string(words) + " words dictated \u00B7 ~"
        + std::to_string(static_cast<int>(std::lround(words * 11.0 / 600.0)))
        + " min of typing saved \u00B7 1 meetings noted. Open the month view.";
    const auto weekCard = startingWith(*app, week);
    ASSERT_TRUE(weekCard && weekCard->name == week) << week << log() << controls(*app);
    savePicture("room-walk-week");

    // The mission card opens the board: the Scribe's mission walked, the Tailor's at two apps of
    // three. The card names the current mission, its progress and its reward.
    std::optional<PlatformTests::AccessibleControl> missions;
    for (const auto& control : PlatformTests::accessibleControls(app->processId())) {
        if (control.role == "push button" && control.width > 0
            && std::regex_search(control.name, std::regex(", (reward: |reward earned: |\\d+/\\d+)"))
            && control.name.find(" \u2014 ") != std::string::npos) {
            missions = control;
            break;
        }
    }
    ASSERT_TRUE(missions) << controls(*app);
    clickCentre(*missions);
    EXPECT_TRUE(startingWith(*app, "The Scribe \u2014 Capture a meeting and get its summary., completed ")) << controls(*app);
    EXPECT_TRUE(startingWith(*app, "The Tailor \u2014 Dictate into 3 different apps., 2/3 apps"))
        << log() << controls(*app);
    savePicture("room-walk-missions");
    const auto back = waitForControl(*app, "Back to the room", "push button");
    ASSERT_TRUE(back) << controls(*app);
    clickCentre(*back);

    // The naming card takes "Pip": the glitter reveal plays, then the stage is his.
    const auto nameField = waitForControl(*app, "His name", "text");
    ASSERT_TRUE(nameField) << log() << controls(*app);
    clickCentre(*nameField);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool type --delay 40 'Pip'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    typeKey("Return");
    ASSERT_TRUE(app->waitForLog("cer=cer_baptism")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    savePicture("room-walk-naming-glitter");
    ASSERT_TRUE(waitForControl(*app, "Pip \u2014 tap to poke him", "push button")) << log() << controls(*app);
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.loadIdentity().name, "Pip");
        EXPECT_EQ(store.recentEvents("ev_baptism", -1).size(), 1U);
    }

    // A double click on the ghost asks before recording, in his name.
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();
    const auto hub = PlatformTests::findAccessibleControl(app->processId(), "voxlet", "frame");
    ASSERT_TRUE(hub) << controls(*app);
    const auto frame = GhostX11::geometry(ghost);
    const auto body = ghostBodyPoint(frame, *hub);
    ASSERT_TRUE(body) << "the ghost's coat does not show beside the hub";
    // The balloon goes by itself after a while: its question and its choice are read in one pass.
    // On a loaded desktop a double click can reach the ghost as two single ones; it is tried once
    // more only when the log says no balloon came of the first (a second double click would
    // answer the balloon's question).
    const auto balloonShown = [&] { return app->logContains("Corvelle balloon shown kind=recordConfirm ask=start"); };
    // Until the radar's end debounce has passed (and two of its 3 s scans after it), it still sees
    // the call application, and the balloon rightly names it.
    std::this_thread::sleep_until(
        callQuiet + std::chrono::seconds(static_cast<int>(CallCapture::CallRadar::endDebounceSeconds) + 6));
    for (int attempt = 0; attempt < 2 && !balloonShown(); ++attempt) {
        GhostX11::click(body->first, body->second);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        GhostX11::click(body->first, body->second);
        PlatformTests::waitUntil(balloonShown, std::chrono::seconds(attempt == 0 ? 8 : 12));
    }
    std::optional<PlatformTests::AccessibleControl> notNow;
    bool asked = false;
    bool titled = false;
    const std::string question = "Pip will capture both sides of the audio.";
    const std::string title = "Record system audio?";
    PlatformTests::waitUntil(
        [&] {
            const auto wanted
                = [&](const std::string& name) { return name == question || name == title || name == "Not now"; };
            for (const auto& control : PlatformTests::accessibleControls(app->processId(), wanted)) {
                asked = asked || (control.role == "label" && control.name == question);
                titled = titled || control.name == title;
                if (control.role == "push button" && control.name == "Not now" && control.width > 0) {
                    notNow = control;
                }
            }
            return asked && notNow.has_value();
        },
        std::chrono::seconds(12));
    EXPECT_TRUE(asked) << log() << controls(*app);
    EXPECT_TRUE(titled) << controls(*app);
    ASSERT_TRUE(notNow) << controls(*app);
    savePicture("room-walk-record-confirmation");
    clickCentre(*notNow);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, "Pip will capture both sides of the audio."); }))
        << controls(*app);
    EXPECT_TRUE(stored(AppCore::Recording::Kind::call).size() == 1) << "Not now records nothing";

    // In the wardrobe the Scribe's coat is tried on and worn: the ghost on the desktop wears it at
    // once, and again after a restart.
    const int classic = scribePixels(GhostX11::screenshot(), GhostX11::geometry(ghost), hub);
    const auto closet = startingWith(*app, "His closet \u2014 Classic on him now");
    ASSERT_TRUE(closet) << controls(*app);
    clickCentre(*closet);
    const auto coat = startingWith(*app, "Scribe, ");
    ASSERT_TRUE(coat) << log() << controls(*app);
    clickCentre(*coat);
    ASSERT_TRUE(waitForControl(*app, "Stage \u2014 Scribe")) << controls(*app);
    const auto equip = waitForControl(*app, "Equip Scribe", "push button");
    ASSERT_TRUE(equip) << controls(*app);
    savePicture("room-walk-wardrobe-trying-on");
    clickCentre(*equip);
    ASSERT_TRUE(app->waitForLog("Corvelle wardrobe: the ghost now wears skin_scribe")) << log();
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.loadIdentity().equippedSkinID, "skin_scribe");
    }
    int worn = 0;
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        worn = scribePixels(GhostX11::screenshot(), GhostX11::geometry(ghost), hub);
        return worn > classic + 150;
    })) << "classic " << classic << ", worn " << worn;
    savePicture("room-walk-wardrobe-worn");

    app->terminate();
    ASSERT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();

    app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    const auto again = ghostWindowOf(*app);
    ASSERT_NE(again, 0U) << log();
    int restarted = 0;
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        restarted = scribePixels(GhostX11::screenshot(), GhostX11::geometry(again), std::nullopt);
        return restarted > classic + 150;
    })) << "classic " << classic << ", after the restart " << restarted;
    savePicture("room-walk-ghost-after-restart");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndRoomWalkTests
