#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/LaunchArguments.h"
#include "CorvelleApp/PermissionAskLatch.h"

class QTimer;

namespace AppCore {
class CharacterStateHub;
class Permissions;
} // namespace AppCore
namespace CaptureKit {
class MicCapture;
}
namespace DictationCore {
class AXTextInserter;
class CGEventTyper;
class FNDiagLog;
class GlobalKeySource;
class HoldKeyMonitor;
class IncrementalTextTyping;
class Pasteboard;
class WorkspaceFrontmostProvider;
} // namespace DictationCore
namespace DictationCoordinator {
class DictationCoordinator;
}
namespace Platform {
class AtspiAccessibilityTree;
class LibsecretSecretStore;
class X11FrontmostApplicationSource;
} // namespace Platform
namespace Store {
class CallLensStore;
class DictionaryStore;
class ModeCatalog;
class ModeStore;
class RecordingSearching;
class RecordingStore;
class SettingsStore;
class SQLiteStore;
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
class KeychainKeyStore;
class RealtimeAuthProviding;
class RealtimeReadyHolder;
class RealtimeSessionPool;
class StreamingTranscribing;
class VoiceTransport;
} // namespace VoiceClient

namespace CorvelleApp {

class PointOfUsePermission;
class SocketEnhancer;
class StatusIcon;

// The application's composition root: owns every long-lived service of the running program,
// builds and wires them in one launch sequence, and answers what reaches the application from
// outside (the talk key, URLs, a second start, quit). Lives on the UI thread: every member is
// called there, and everything handed to a service holds the controller weakly.
class AppController : public std::enable_shared_from_this<AppController> {
public:
    // What the controller takes from the process: the arguments, the user's preferences, the
    // data folder ($XDG_DATA_HOME/Corvelle's parent) and a reader of the environment.
    struct Environment {
        LaunchArguments arguments;
        std::shared_ptr<Support::UserDefaults> defaults;
        std::filesystem::path dataHome;
        std::function<std::optional<std::string>(const std::string& name)> variable;
        // Ends the event loop (QCoreApplication::quit in the application).
        std::function<void()> quitEventLoop;
    };

    // Builds the objects that exist before the launch: no window, no timer, no file.
    static std::shared_ptr<AppController> create(Environment environment);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The launch sequence; runs once, when the event loop has started.
    void applicationDidFinishLaunching();

    // One request from a later start of the program: "url <voxlet URL>" or "reopen".
    void handleInstanceRequest(const std::string& request);
    void handleURLEvent(const std::string& url);
    // A click on the application while it runs: it has no window to bring back, so it only logs
    // that and answers false.
    bool handleReopen();
    // The menu's Quit, SIGTERM and SIGINT: saves what is pending and ends the event loop.
    void quit();

    // Whether the microphone is in use by a take.
    bool isCaptureBusy() const;

    // Hooks of the talk key, public for the self-check and the tests.
    void startDictation();
    void releaseDictation();
    void cancelHeldTake();
    // Transcribes a saved take again from its kept audio (the action of a failed upload's notice,
    // and of the library): its text goes to the clipboard with a notice, never into a field.
    void retranscribeTake(const std::string& recordingID);

    bool launchComplete() const { return launchComplete_; }
    const std::shared_ptr<Store::RecordingStore>& recordingStore() const { return recordingStore_; }
    const std::shared_ptr<DictationCoordinator::DictationCoordinator>& coordinator() const { return coordinator_; }

    // The speech API's REST root: the setting "speech.api.baseURL" when it is an https address
    // (or a loopback one), else the service's own. Never taken from anything but the setting.
    static std::string speechAPIBaseURL(const Support::UserDefaults& defaults);

private:
    explicit AppController(Environment environment);

    // Launch steps (AppControllerLaunch.cpp).
    void openStores();
    void chooseTransport(bool hasKey);
    void continueLaunch();
    void scheduleAudioRetention();
    void armSurfaces();
    void checkFullTextIndexInBackground();
    // Dictation objects (AppControllerDictation.cpp).
    void buildDictation();
    void buildTalkKey();

    // Enhancement over the pool's realtime text session, for the coordinator's socket route.
    void makeSocketEnhance();

    // One notice: on the status icon where the desktop has a tray, and always as one log line
    // ("Corvelle notice: <text>"). `onClick` runs when the user clicks it.
    void showGuardianNotice(
        const std::string& text, const std::string& symbol, std::function<void()> onClick = nullptr);
    // Puts text on the clipboard and says why (the stand-in for the notepad and the recovery
    // panel on this desktop).
    void offerOnClipboard(const std::string& text, const std::string& notice);

    // Ends the live take, stops the talk key, and lets the latest save and the diagnostic log
    // finish off the UI thread; `then` runs on the UI thread once they have ("Corvelle quit:
    // flushed"). The event loop keeps running meanwhile.
    void flushOnTerminate(std::function<void()> then);
    // The status icon's text while no take runs: which key to hold.
    std::string idleStatus() const;
    bool progressiveEnabled() const;
    bool enhanceGateEnabled() const;
    void runDebugProbe(const std::string& probe);

    Environment environment_;
    // Created with the controller.
    // Written by the streaming transcriber's timing report, read by the coordinator.
    std::shared_ptr<VoiceClient::RealtimeReadyHolder> realtimeReady_;
    std::shared_ptr<PermissionAskLatch> permissionAsks_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::Clock> clock_;
    std::shared_ptr<Support::Sleeper> sleeper_;
    std::filesystem::path callsBaseDir_;

    // Filled by the launch.
    std::unique_ptr<StatusIcon> statusIcon_;
    std::shared_ptr<Store::SQLiteStore> sqliteStore_;
    std::shared_ptr<Store::RecordingStore> recordingStore_;
    std::shared_ptr<Store::CallLensStore> lensStore_;
    std::shared_ptr<Store::ModeStore> flagStore_;
    std::shared_ptr<Store::DictionaryStore> dictionaryStore_;
    std::shared_ptr<Store::SettingsStore> settingsStore_;
    std::shared_ptr<Store::RecordingSearching> searcher_;
    std::shared_ptr<Store::ModeCatalog> catalog_;
    std::shared_ptr<AppCore::CharacterStateHub> stateHub_;
    std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore_;
    std::shared_ptr<VoiceClient::VoiceTransport> transport_;
    bool transportIsLive_ = false;
    std::shared_ptr<VoiceClient::RealtimeAuthProviding> realtimeAuth_;
    std::optional<std::string> realtimeTranscriptionAddress_;
    std::shared_ptr<VoiceClient::RealtimeSessionPool> realtimePool_;
    std::shared_ptr<SocketEnhancer> socketEnhancer_;
    std::string applicationVersion_;
    std::unique_ptr<QTimer> audioRetentionTimer_;
    std::shared_ptr<AppCore::Permissions> permissions_;
    std::shared_ptr<PointOfUsePermission> pointOfUse_;
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmostSource_;
    std::shared_ptr<Platform::AtspiAccessibilityTree> accessibility_;
    std::shared_ptr<DictationCore::GlobalKeySource> globalKeys_;
    std::shared_ptr<DictationCore::Pasteboard> pasteboard_;
    std::shared_ptr<Support::SerialQueue> background_;
    std::shared_ptr<DictationCore::WorkspaceFrontmostProvider> frontmost_;
    std::shared_ptr<CaptureKit::MicCapture> dictationMic_;
    std::shared_ptr<DictationCore::FNDiagLog> diagLog_;
    std::shared_ptr<DictationCore::AXTextInserter> inserter_;
    std::shared_ptr<DictationCore::CGEventTyper> keyTyper_;
    std::shared_ptr<DictationCore::IncrementalTextTyping> incrementalTyper_;
    std::shared_ptr<VoiceClient::StreamingTranscribing> streamer_;
    std::shared_ptr<DictationCoordinator::DictationCoordinator> coordinator_;
    std::shared_ptr<DictationCore::HoldKeyMonitor> talkKey_;
    // The saved take of the latest failed upload, for the notice's action.
    std::optional<std::string> lastFailedTakeID_;
    bool launchStarted_ = false;
    bool launchComplete_ = false;
    bool quitting_ = false;
};

} // namespace CorvelleApp
