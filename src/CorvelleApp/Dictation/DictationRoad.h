#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleApp/DesktopConnections.h"
#include "CorvelleApp/ShowNotice.h"
#include "Support/Executor.h"
#include "VoiceClient/VoiceTransport.h"

namespace AppCore {
class CharacterRendering;
}
namespace CaptureKit {
class MicCapture;
}
namespace DictationCore {
enum class HoldKey;
class AXTextInserter;
class CGEventTyper;
class FNDiagLog;
class FrontmostAppProviding;
class GlobalKeySource;
class HoldKeyMonitor;
class IncrementalTextTyping;
class Pasteboard;
class TextInserting;
class WorkspaceFrontmostProvider;
} // namespace DictationCore
namespace DictationCoordinator {
class DictationCoordinator;
class TakeAudioFolder;
} // namespace DictationCoordinator
namespace Platform {
class AtspiAccessibilityTree;
class X11FrontmostApplicationSource;
} // namespace Platform
namespace Store {
class DictionaryStore;
class ModeCatalog;
class ModeStore;
class RecordingStore;
class SettingsStore;
} // namespace Store
namespace Support {
class Clock;
class Executor;
class MainQueue;
class SerialQueue;
class Sleeper;
class UserDefaults;
} // namespace Support
namespace VoiceClient {
class RealtimeReadyHolder;
class RealtimeSessionPool;
class StreamingTranscribing;
class VoiceTransport;
} // namespace VoiceClient

namespace CorvelleApp {

class CompanionPanels;
class DictionaryOffer;
class InsertionWatcher;
class OwnWindowInserter;
class PointOfUsePermission;
class SocketEnhancer;

// The road of a take, from the talk key to the text in the field in front: the microphone, the
// frontmost application and its accessibility tree, the global keys, the pasteboard, the
// inserter and the typers, the dictation coordinator, the talk key, the diagnostic log, and what
// the user is told about a take (notices, the balloons of a deaf or empty take, text offered in
// the recovery panel, the saved take of a failed upload to transcribe again). Lives on the UI thread: every member is
// called there, and everything handed to a service or posted holds the road weakly.
class DictationRoad : public std::enable_shared_from_this<DictationRoad> {
public:
    struct Dependencies {
        // $XDG_DATA_HOME (the diagnostic log lives in its "Corvelle" folder).
        std::filesystem::path dataHome;
        // The frontmost application, the global keys and the key synthesizer, opened ahead.
        DesktopConnections::Dictation desktop;
        // "dictation.progressive" and "dictation.enhanceGate".
        std::shared_ptr<Support::UserDefaults> defaults;

        // From the library: where takes are saved and read, the flags choosing the talk key,
        // and where the audio of a take without text is kept (none: such a take is not saved).
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::DictionaryStore> dictionary;
        std::shared_ptr<Store::SettingsStore> settings;
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<Store::ModeCatalog> catalog;
        std::optional<std::filesystem::path> takeAudioFolder;

        // From the speech services; held weakly where the road calls it from a worker.
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        VoiceClient::TransportOffers transportOffers;
        std::shared_ptr<VoiceClient::StreamingTranscribing> streamer;
        std::shared_ptr<VoiceClient::RealtimeReadyHolder> realtimeReady;
        std::shared_ptr<VoiceClient::RealtimeSessionPool> realtimePool;
        std::shared_ptr<SocketEnhancer> socketEnhancer;

        // From the permissions: asked at each press.
        std::shared_ptr<PointOfUsePermission> pointOfUse;
        // The panels beside the ghost (held weakly): a take's start closes the transient
        // balloons; a deaf or empty take shows its balloon; text no field took waits in the
        // recovery panel.
        std::shared_ptr<CompanionPanels> panels;
        // Has the hub's dictionary page read its list again once the offer learned a word.
        std::function<void()> reloadDictionaryPage;

        // From the companion: the character's state; what the ghost shows of a take (where its
        // text goes: the frontmost application's name, none when there is no name) and the
        // follow-up once it ended, given the take's save to wait for; the notices and the status
        // line. Text for the notepad goes to `onNotepadText` (none: to the recovery panel).
        std::shared_ptr<AppCore::CharacterRendering> renderer;
        std::function<void(const std::optional<std::string>& applicationName)> onTakeStarted;
        std::function<void(const std::string& text)> onNotepadText;
        std::function<void(Support::TaskHandle lastSave)> onTakeEnded;
        ShowNotice showNotice;
        std::function<void(const std::string& text)> setStatus;
        // The deaf-microphone balloon's Open Settings: the settings on the microphone (none: the
        // button only closes the balloon).
        std::function<void()> openMicrophoneSettings;

        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Sleeper> sleeper;
    };

    // Builds the road and its talk key (not yet armed), and checks again in three seconds whether
    // the accessibility bus trusts this program ("Corvelle accessibility trusted=… (recheck)").
    static std::shared_ptr<DictationRoad> create(Dependencies dependencies);
    ~DictationRoad();
    DictationRoad(const DictationRoad&) = delete;
    DictationRoad& operator=(const DictationRoad&) = delete;

    // Starts watching the talk key ("Corvelle talk key armed key=…") and shows which key to hold.
    void armTalkKey();
    // Stops watching the talk key (a sign-out); a take in progress goes on to its end.
    void disarmTalkKey();
    // Puts a new talk key into effect at once (the settings page's choice, already stored): a take
    // held on the old key is cancelled, not transcribed; the old key's watch stops and the new
    // one's starts when the old one was armed; the status line and the balloons name the new key.
    void applyTalkKey(DictationCore::HoldKey key);
    // Stops the talk key and saves the held take and every take still waiting for its text.
    // The result blocks until those saves and the diagnostic log are written: run it off the
    // UI thread.
    std::function<void()> stopForQuit();

    // Whether the microphone is in use by a take.
    bool isCaptureBusy() const;

    // Hooks of the talk key.
    void startDictation();
    void releaseDictation();
    void cancelHeldTake();
    // The talk key as this desktop names it ("right Super", "right Alt").
    std::string talkKeyName() const;
    // Transcribes a saved take again from its kept audio: its text is offered in the recovery
    // panel, never typed into a field.
    void retranscribeTake(const std::string& recordingID);
    // Transcribes saved takes again one after another; their texts wait together in one
    // recovery panel once the last is done.
    void retryTakes(const std::vector<std::string>& recordingIDs);

    // When the saved takes that still wait for their text are offered again.
    enum class StrandedOffer {
        // At the start, before any take: a kept file whose record the end of the process
        // missed gets one first.
        atLaunch,
        // After the first successful take since the start or since an upload failed.
        afterTake,
    };
    // Looks for them off the UI thread and, when there are any, says how many in a notice
    // whose click tries them all again ("Corvelle dictation stranded takes count=…").
    void offerStrandedTakes(StrandedOffer when);

    // The road's debug probes: "insert", "retranscribe" (the latest failed upload),
    // "retry-saved" (the takes of the latest notice offering saved takes) and "dictwatch";
    // anything else is ignored.
    void runDebugProbe(const std::string& probe);

    const std::shared_ptr<DictationCoordinator::DictationCoordinator>& coordinator() const { return coordinator_; }
    // What learns the user's corrections after an insert; null without a dictionary store.
    const std::shared_ptr<InsertionWatcher>& insertionWatcher() const { return insertionWatcher_; }
    // The application in front, as takes resolve it.
    std::shared_ptr<DictationCore::FrontmostAppProviding> frontmost() const;
    // The desktop's active-window source and the road's inserter, for the notepad's Insert at
    // cursor.
    const std::shared_ptr<Platform::X11FrontmostApplicationSource>& frontmostSource() const { return frontmostSource_; }
    std::shared_ptr<DictationCore::TextInserting> inserter() const;
    // The desktop's chord grabs, shared with the companion chord.
    const std::shared_ptr<DictationCore::GlobalKeySource>& globalKeys() const { return globalKeys_; }

    // The first-run tour's demonstration: a take whose partial transcripts go to `sink` only,
    // started without a permission check; ending it abandons the take (nothing is transcribed
    // in batch, inserted or saved) and removes the sink. UI thread.
    void startDemo(std::function<void(const std::string&)> sink);
    void endDemo();
    // While set, the talk key's press and release run these instead of a take; two empty
    // functions give the key back to dictation. UI thread.
    void routeTalkKey(std::function<void()> down, std::function<void()> up);

private:
    explicit DictationRoad(const Dependencies& dependencies);

    void build(Dependencies dependencies);
    void buildTalkKey(DictationCore::HoldKey chosen);
    void scheduleAccessibilityRecheck();
    // The insertion watcher over the focused field, whose pairs go to the dictionary offer.
    void buildCorrectionLearning(std::shared_ptr<Store::DictionaryStore> dictionary,
        const std::shared_ptr<CompanionPanels>& panels, std::function<void()> reloadDictionaryPage);

    // Offers text in the recovery panel, which writes the clipboard only at its Copy.
    void offerForRecovery(const std::string& text);
    void notify(const std::string& text, const std::string& symbol, std::function<void()> onClick = nullptr) const;
    // The status icon's text while no take runs: which key to hold.
    std::string idleStatus() const;
    bool progressiveEnabled() const;
    bool enhanceGateEnabled() const;

    const std::shared_ptr<Support::UserDefaults> defaults_;
    const std::shared_ptr<VoiceClient::RealtimeSessionPool> realtimePool_;
    const std::shared_ptr<PointOfUsePermission> pointOfUse_;
    const std::weak_ptr<CompanionPanels> panels_;
    const ShowNotice showNotice_;
    const std::function<void(const std::string&)> setStatus_;
    const std::function<void()> openMicrophoneSettings_;
    const std::function<void(const std::optional<std::string>&)> onTakeStarted_;
    const std::function<void(const std::string&)> onNotepadText_;
    const std::function<void(Support::TaskHandle)> onTakeEnded_;
    const std::shared_ptr<Support::MainQueue> mainQueue_;
    const std::shared_ptr<Support::Executor> executor_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::shared_ptr<Support::Sleeper> sleeper_;

    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmostSource_;
    std::shared_ptr<DictationCore::WorkspaceFrontmostProvider> frontmost_;
    std::shared_ptr<Platform::AtspiAccessibilityTree> accessibility_;
    std::shared_ptr<DictationCore::GlobalKeySource> globalKeys_;
    std::shared_ptr<DictationCore::Pasteboard> pasteboard_;
    std::shared_ptr<Support::SerialQueue> background_;
    std::shared_ptr<CaptureKit::MicCapture> dictationMic_;
    std::shared_ptr<DictationCore::FNDiagLog> diagLog_;
    std::shared_ptr<DictationCore::AXTextInserter> inserter_;
    std::shared_ptr<OwnWindowInserter> ownWindowInserter_;
    std::shared_ptr<DictationCore::CGEventTyper> keyTyper_;
    std::shared_ptr<DictationCore::IncrementalTextTyping> incrementalTyper_;
    std::shared_ptr<DictationCoordinator::DictationCoordinator> coordinator_;
    std::shared_ptr<DictationCore::HoldKeyMonitor> talkKey_;
    std::shared_ptr<InsertionWatcher> insertionWatcher_;
    std::shared_ptr<DictionaryOffer> dictOffer_;
    // The saved take of the latest failed upload, for the notice's action.
    std::optional<std::string> lastFailedTakeID_;
    std::shared_ptr<Store::RecordingStore> recordings_;
    std::shared_ptr<DictationCoordinator::TakeAudioFolder> takeAudio_;
    // Whether the next successful take offers the saved takes without text.
    bool offerAfterNextTake_ = true;
    // Takes still to transcribe again, and the texts of those done, shown together at the end.
    std::vector<std::string> retryQueue_;
    std::vector<std::string> retriedTexts_;
    bool retrying_ = false;
    // The takes of the latest notice offering them, for the notice's action.
    std::vector<std::string> lastStrandedOffer_;
    void retryNext();
    // The demonstration's sink and the talk key's route, set by the first-run tour.
    std::function<void(const std::string&)> demoSink_;
    std::function<void()> routedDown_;
    std::function<void()> routedUp_;
};

} // namespace CorvelleApp
