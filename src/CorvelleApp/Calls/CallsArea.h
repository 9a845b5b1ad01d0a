#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <optional>
#include <stop_token>

#include "CharacterKit/Geometry.h"
#include "CorvelleApp/Calls/CallRoad.h"
#include "CorvelleApp/ShowNotice.h"

class QTimer;

namespace AppCore {
class CharacterStateHub;
}
namespace CallCapture {
class CallRadar;
class CallRecorder;
} // namespace CallCapture
namespace CallPipeline {
class CallProcessor;
}
namespace CharacterKit {
class CharacterController;
}
namespace CorvelleUI {
class CallNotepadPanel;
}
namespace Store {
class CallLensStore;
class ModeStore;
class RecordingStore;
class SettingsStore;
} // namespace Store
namespace Support {
class Clock;
class Executor;
class MainQueue;
} // namespace Support
namespace VoiceClient {
class ChatTransport;
class VoiceTransport;
} // namespace VoiceClient

namespace CorvelleApp {

class CallBalloons;
class CallLensCache;
class CompanionPanels;

// The calls of the application: the call microphone and the system-audio tap under one
// recorder, the radar (a scan every 3 s while started), the call processor, the balloons of the
// call road and the road itself. Built once at launch; UI thread only.
class CallsArea {
public:
    struct Dependencies {
        std::filesystem::path dataHome;
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<Store::SettingsStore> settings;
        std::shared_ptr<Store::CallLensStore> lenses;
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        std::shared_ptr<CompanionPanels> panels;
        std::shared_ptr<AppCore::CharacterStateHub> stateHub;
        std::shared_ptr<CharacterKit::CharacterController> character;
        // Where the notes of a call without a live session are taken.
        std::shared_ptr<CorvelleUI::CallNotepadPanel> callNotepad;
        std::function<bool()> isDictating;
        // The assistant overlay: toggled by the chord and the triple click, opened by the menu,
        // told when the live label changes and when a call starts (its perch ends).
        struct Assistant {
            std::function<void()> toggle;
            std::function<void()> open;
            std::function<void()> refresh;
            std::function<void()> endPerch;
            // The ask chip's tap: `openAskTab`, then the suggested answer asked of the in-call chat.
            std::function<void(std::function<void()> openAskTab)> answerOpenQuestion;
        } assistant;
        ShowNotice showNotice;
        // The live side of a call: a transcriber of one of its sides (none: no live transcription
        // beside this transport) and the live-call panel. Either empty, calls take the call notepad.
        std::function<std::shared_ptr<VoiceClient::LiveCallTranscribing>()> makeLiveTranscriber;
        std::shared_ptr<LiveTranscriptOverlay> liveOverlay;
        // The Ask tab's view model of a live call.
        std::function<std::shared_ptr<QObject>()> makeAskViewModel;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Executor> executor;
        // What the radar's scans, the call's clock and the live session are timed by (none: the
        // system's).
        std::shared_ptr<Support::Clock> clock;
        // A finished call, with or without its recap: the first-meeting mission.
        std::function<void(bool hadRecap)> recordMeeting;
        // The call lenses as read off the UI thread, shared with the calls page: the live-call
        // panel's lens picker.
        std::shared_ptr<CallLensCache> lensCache;
        // The launch's transport is the mock one (`--mock`): its calls are not transcribed by a
        // service at all.
        bool mockTransport = false;
    };

    // Set in the mode store's flags: calls are not transcribed live.
    static constexpr const char* liveDisabledFlag = "calls.live.disabled";
    // How calls are transcribed, as the launch logs it: "mock", "OpenAI batch only (live off)"
    // while the flag is set, else "OpenAI live+batch" (also when the flags cannot be read).
    static std::string callTranscription(bool mockTransport, const std::shared_ptr<Store::ModeStore>& flags);

    explicit CallsArea(Dependencies dependencies);
    ~CallsArea();
    CallsArea(const CallsArea&) = delete;
    CallsArea& operator=(const CallsArea&) = delete;

    void startRadar();
    void stopRadar();
    // The quit path: a recording call is stopped so its tracks are complete files. Returns what
    // waits (off the UI thread) for the call's store writes.
    std::function<void()> stopForQuit();
    // The debug probes of the call road; false when `probe` is not one of them.
    bool runDebugProbe(const std::string& probe);

    const std::shared_ptr<CallRoad>& road() const { return road_; }
    const std::shared_ptr<CallBalloons>& balloons() const { return balloons_; }

    // The call notepad as the road's notepad: it opens beside the ghost's frame (`ghostFrame`;
    // none: centred on the main screen), and its text is saved through the road's binding. Holds
    // the panel weakly.
    static CallRoad::Notepad notepadOver(const std::shared_ptr<CorvelleUI::CallNotepadPanel>& panel,
        std::function<std::optional<CharacterKit::Rect>()> ghostFrame);
    // Closing the call notepad during a recording keeps it from opening by itself at later calls.
    static void followNotepadClose(CorvelleUI::CallNotepadPanel& panel, const std::shared_ptr<CallRoad>& road);

    // The road's `refreshPages`: the Home, Library, Notes and Calls pages and the room read
    // again through the reload they make on the recordings' change notice, so that a burst of
    // refreshes in one turn of the event loop reads each page once. Holds the store weakly.
    static std::function<void()> pagesRefresh(const std::shared_ptr<Store::RecordingStore>& recordings);

    // The one single-prompt chat turn: the notes expander of the processor, and what the live
    // insights summarise with.
    static std::function<std::optional<std::string>(const std::string& prompt, std::stop_token stop)> singlePromptChat(
        std::shared_ptr<VoiceClient::ChatTransport> chat);

private:
    std::shared_ptr<CallCapture::CallRecorder> recorder_;
    std::shared_ptr<CallCapture::CallRadar> radar_;
    std::shared_ptr<CallPipeline::CallProcessor> processor_;
    std::shared_ptr<CallBalloons> balloons_;
    std::shared_ptr<CallRoad> road_;
    std::unique_ptr<QTimer> clock_;
};

} // namespace CorvelleApp
