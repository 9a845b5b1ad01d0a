#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppCore/Permissions.h"
#include "CharacterKit/GhostDesktop.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CorvelleApp/LaunchArguments.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/PreviewMove.h"
#include "CorvelleApp/ShowNotice.h"
#include "AccountKit/SessionSecretStore.h"
#include "CorvelleUI/Hub/HubSection.h"
#include "CorvelleUI/Hub/HubShellModel.h"
#include "CorvelleUI/PanelWindowSystem.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Subscription.h"

namespace AccountKit {
struct AuthSession;
} // namespace AccountKit
namespace CharacterKit {
class CharacterController;
}
namespace DictationCoordinator {
class DictationCoordinator;
}
namespace Support {
class Clock;
class CurlHttpTransport;
class Executor;
class MainQueue;
class Sleeper;
class UserDefaults;
} // namespace Support
namespace VoiceClient {
class KeychainKeyStore;
}
namespace Platform {
class PortalColorSchemeSetting;
}

namespace CorvelleUI {
class OnboardingPresenter;
}

namespace CorvelleApp {

class OnboardingArea;

class AccountsArea;
class AccountsPort;
class AssistantArea;
class AssistantPort;
class GoogleArea;
class CallsArea;
class CallsPort;
class CallLensCache;
class Companion;
class CompanionPanels;
class CompanionRoom;
class CompanionRoomPort;
class FloatingOverlays;
class DesktopConnections;
class DesktopServicesArea;
class DesktopServicesPort;
class HandoffConfirmation;
class SignedInSurfaces;
class SurfaceSwitch;
class DictationRoad;
class DictationPort;
class GhostMenuArea;
class MainMenu;
class HubArea;
class HubPort;
class NotepadArea;
class NotepadPort;
class UnsavedNotes;
class Library;
class DesktopWatchersArea;
class PermissionsArea;
class SpeechServices;
class SyncArea;
class SettingsArea;
class ChannelsArea;
class ChannelsPort;
class ChannelCallsArea;
class ChannelCallsPort;

// The application delegate: runs the launch sequence over one object per area of the program,
// and answers what reaches the application from outside (URLs, a second start, quit). Each area
// is built in the launch order and given what it uses from the areas before it (services,
// stores, callbacks that hold their target weakly), never the controller itself; a new
// subsystem adds its own area here. Lives on the UI thread: every member is called there, and
// everything handed to a service holds the controller (or the area) weakly.
class AppController : public std::enable_shared_from_this<AppController> {
public:
    // The launch's work that needs no Qt, started off the UI thread before the application
    // object exists so that it runs while Qt starts: the first read of the speech API key
    // (none with "--mock", which uses no key). The launch waits for it where it needs the key.
    struct EarlyWork {
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore;
        Support::TaskHandle keyRead;
        // Written by the key's read; read once `keyRead` is done. Absent without a read.
        std::shared_ptr<bool> keyFound;
    };
    static EarlyWork startEarlyWork(const LaunchArguments& arguments);

    // What the controller takes from the process: the arguments, the user's preferences, the
    // data folder ($XDG_DATA_HOME/Corvelle's parent) and a reader of the environment.
    struct Environment {
        LaunchArguments arguments;
        // Started by `startEarlyWork`; `create` starts it when absent.
        std::optional<EarlyWork> early;
        std::shared_ptr<Support::UserDefaults> defaults;
        std::filesystem::path dataHome;
        std::function<std::optional<std::string>(const std::string& name)> variable;
        // Ends the event loop (QCoreApplication::quit in the application).
        std::function<void()> quitEventLoop;
        // Called once, on the event loop's turn after the talk key is armed: the work the launch
        // leaves until then (the application reads the desktop's fonts there).
        std::function<void()> launched;
        // The desktop the ghost lives on: its panels, screens, frame ticker, main-thread timers
        // and reduced-motion setting. Called once, by `create`, with the controller's main
        // queue; the character controller is built on what it returns.
        std::function<CharacterKit::GhostDesktop(std::shared_ptr<Support::MainQueue>)> ghostDesktop;
        // The window system of the panels beside the ghost; none: the panels are in-memory.
        std::function<std::optional<CorvelleUI::PanelWindowSystem>()> panelWindowSystem;
        // Where the signed-in session lives (none: the desktop's keyring) and the question a
        // hand-off link asks (none: the program's own window). Tests give their own.
        std::shared_ptr<AccountKit::SessionSecretStore> sessionStore;
        std::shared_ptr<HandoffConfirmation> handoffConfirmation;
        // Told the name of each area as the launch makes it and as the controller lets it go
        // (the reverse order); for tests.
        std::function<void(const std::string& area)> areaMade;
        std::function<void(const std::string& area)> areaReleased;
        // The clock the areas read and wait on (none: the system's).
        std::shared_ptr<Support::Clock> clock;
        // A debug probe of the build's own ("debug <probe>" with CORVELLE_DEBUG_HOOKS=1), asked
        // before the program's: true when it took the probe. The test build moves its clock
        // forward this way; none in a release build.
        std::function<bool(const std::string& probe)> buildProbe;
    };

    // Builds the objects that exist before the launch (the character controller on the
    // environment's ghost desktop among them): no window, no timer, no file; the early work
    // runs on from the environment's, or starts here. Throws
    // std::invalid_argument when the environment gives no ghost desktop, or one with a part
    // missing.
    static std::shared_ptr<AppController> create(Environment environment);
    // The launch's notice when the settings file could not be read and was moved to `aside`.
    static std::string unreadableSettingsNotice(const std::filesystem::path& aside);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The launch sequence; runs once, when the event loop has started.
    void applicationDidFinishLaunching();

    // One request from a later start of the program: "url <voxlet URL>" or "reopen".
    void handleInstanceRequest(const std::string& request);
    // The menu's Quit, SIGTERM and SIGINT: saves what is pending and ends the event loop.
    void quit();

    // Brings the hub forward on a section (not floating); nothing before the hub is made.
    void openHub(CorvelleUI::HubSection section);

    // The ghost's controller, from the controller's creation on.
    const std::shared_ptr<CharacterKit::CharacterController>& character() const { return character_; }

private:
    explicit AppController(Environment environment);
    // Chooses the settings page's section, then opens the hub on the settings.
    void openSettings(CorvelleUI::SettingsSection section);

    void handleURLEvent(const std::string& url);
    // A click on the application while it runs, or a second start: brings the hub forward once
    // it exists (with accounts off, on the section it shows); answers false.
    bool handleReopen();
    // The application became active (one of its windows took the focus), or its screens changed.
    void refreshOnActivation();
    void screensChanged();
    // The companion's hooks (see Companion): the day's mood and the ghost menu's debug preview
    // moves.
    void recomputeDailyMood();
    bool previewMovesArmed() const;
    void previewMove(PreviewMove move);

    // Launch steps, in the order they run.
    // What the launch reads off the UI thread before it goes on over the library: the opened
    // library, the companion's stored name and the newest dictation of an earlier run.
    struct LibraryReads {
        Library::Opened opened;
        std::optional<std::string> ghostName;
        std::optional<std::string> latestDictationID;
    };
    // The launch from the library on, once it is read.
    void launchOverLibrary(LibraryReads reads);
    // The floating overlays beside the ghost (the live transcript's panel among them).
    void makeOverlays();
    // The companion's room in the hub, once the progression has started.
    void makeRoom();
    void makeSignedInSurfaces();
    // The hub's window manager, with the main menu's keys; the window comes at first use.
    void makeHub();
    // The ambient watchers (idle, sleep, wake, full screen, mute), running from launch on.
    void startDesktopWatchers();
    void makeAccounts();
    void makeGoogle();
    // The settings page and the models behind it (AppControllerSettings.cpp).
    void makeSettings();
    // What the permissions measured last of `kind`; never blocks.
    bool permissionGranted(AppCore::Permissions::Kind kind) const;
    // The library sync, presence and metrics of a signed-in user (AppControllerSync.cpp).
    void makeSync();
    // The channels' client, right after the accounts; only when accounts exist.
    void makeChannels();
    void chooseTransport(std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore, bool hasKey);
    void continueLaunch(const std::optional<AccountKit::AuthSession>& storedSession);
    // The steps of `continueLaunch`: the desktop's services (opener, mail, updates), the
    // dictation road, and the notepads over the road's inserter.
    void makeDesktopServices();
    void makeDictation();
    void makeNotepads();
    void makeGhostMenu();
    void makeCalls();
    // The calls page over the call road: its status, its buttons, and the follow-up e-mail.
    void makeCallsPage(const std::shared_ptr<CallLensCache>& lensCache);
    // The assistant's engine and view models, the overlay's model and the companion chord.
    void makeAssistant();
    void armSurfaces();
    void followApplicationState();

    // The companion's notices in the guardian balloon, for the areas built after it; holds the
    // panels weakly.
    ShowNotice noticesOnCompanion() const;

    // Ends the live take, stops the talk key, and lets the latest save and the diagnostic log
    // finish off the UI thread; `then` runs on the UI thread once they have ("Corvelle quit:
    // flushed"). The event loop keeps running meanwhile.
    void flushOnTerminate(std::function<void()> then);
    // A probe of a later start ("debug <probe>"), answered only with CORVELLE_DEBUG_HOOKS=1.
    void runDebugProbe(const std::string& probe);
    // Notes an area the launch has just made (none: nothing), so that the controller lets the
    // areas go in the reverse of the order they were made in.
    template <class Pointer> void keep(const char* area, Pointer& member)
    {
        if (!member) {
            return;
        }
        madeAreas_.push_back({ area, [&member] { member.reset(); } });
        if (environment_.areaMade) {
            environment_.areaMade(area);
        }
    }

    Environment environment_;
    // Created with the controller and shared by every area.
    std::shared_ptr<Support::MainQueue> mainQueue_;
    // The key's store and its first read, and the HTTP client (see EarlyWork).
    EarlyWork early_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::Clock> clock_;
    std::shared_ptr<Support::Sleeper> sleeper_;
    // The application's one HTTP client (the accounts and the speech services).
    std::shared_ptr<Support::CurlHttpTransport> http() const { return http_; }
    std::shared_ptr<Support::CurlHttpTransport> http_;
    // The ghost and its desktop, from the controller's creation on.
    CharacterKit::GhostDesktop ghostDesktop_;
    std::shared_ptr<CharacterKit::CharacterController> character_;

    // The X readers of the dictation road and the desktop watchers, opened from the launch's
    // start until those areas take them.
    std::shared_ptr<DesktopConnections> desktopConnections_;
    // The areas, filled by the launch in this order (and let go in the reverse one).
    std::shared_ptr<Companion> companion_;
    std::shared_ptr<CompanionPanels> panels_;
    // The companion's room in the hub, made once the progression has started.
    std::shared_ptr<CompanionRoom> room_;
    std::shared_ptr<FloatingOverlays> overlays_;
    std::shared_ptr<Library> library_;
    std::shared_ptr<SpeechServices> speech_;
    std::shared_ptr<PermissionsArea> permissions_;
    std::shared_ptr<DictationRoad> dictation_;
    // The calls: recorder, radar, processor and the call road.
    std::shared_ptr<CallsArea> calls_;
    std::shared_ptr<AssistantArea> assistant_;
    std::shared_ptr<NotepadArea> notepads_;
    // The text of notes the library refused, kept past the process.
    std::shared_ptr<UnsavedNotes> unsavedNotes_;
    std::shared_ptr<DesktopServicesArea> desktopServices_;
    std::shared_ptr<AccountsArea> accounts_;
    std::shared_ptr<ChannelsArea> channels_;
    std::shared_ptr<GoogleArea> google_;
    std::shared_ptr<SignedInSurfaces> surfaces_;
    std::shared_ptr<SurfaceSwitch> presenceSwitch_;
    std::shared_ptr<SurfaceSwitch> metricsSwitch_;
    std::shared_ptr<DesktopWatchersArea> watchers_;
    // The clipboard of the recovery panel and of the ghost menu's copy.
    CorvelleUI::RecoveryPasteboard recoveryPasteboard_;
    // The library page's hooks into the dictation road and the missions, once both exist.
    void wireLibraryPage();
    // The ghost's menu, and the key commands of the windows that take the focus.
    std::unique_ptr<GhostMenuArea> ghostMenu_;
    std::shared_ptr<MainMenu> mainMenu_;
    std::shared_ptr<HubArea> hub_;
    // Has the hub's dictionary page read its list again (HubPages holds the page).
    std::function<void()> reloadDictionaryPage_;
    std::unique_ptr<Platform::PortalColorSchemeSetting> colorScheme_;
    Support::Subscription colorSchemeSink_;
    std::shared_ptr<SyncArea> sync_;
    std::shared_ptr<SettingsArea> settings_;

    // What each area offers the others, made with the controller and bound as the launch makes
    // the areas; closed first as the controller goes.
    struct Ports {
        std::shared_ptr<CallsPort> calls;
        std::shared_ptr<AssistantPort> assistant;
        std::shared_ptr<HubPort> hub;
        std::shared_ptr<DictationPort> dictation;
        std::shared_ptr<DesktopServicesPort> desktopServices;
        std::shared_ptr<AccountsPort> accounts;
        std::shared_ptr<ChannelsPort> channels;
        std::shared_ptr<CompanionRoomPort> room;
        std::shared_ptr<NotepadPort> notepads;
        std::shared_ptr<ChannelCallsPort> channelCalls;
        void close() const;
    } ports_;

    // The areas made so far, in the launch's order, each with the release of its member.
    std::vector<std::pair<std::string, std::function<void()>>> madeAreas_;

    bool launchStarted_ = false;
    bool quitting_ = false;
    // Whether the companion said this run that another program holds its chord.
    bool chordTakenSaid_ = false;

    // The first-run tour (AppControllerOnboarding.cpp): its presenter, made before the hub, and
    // its area, made once the dictation road and the room exist.
    void makeOnboarding();
    // The check at the end of the launch, and again at each sign-in.
    void startOnboarding();
    std::shared_ptr<CorvelleUI::OnboardingPresenter> onboardingPresenter_;
    std::shared_ptr<OnboardingArea> onboarding_;
    // Calls recorded for a team channel: made after the calls, only when the channels exist.
    void makeChannelCalls();
    std::shared_ptr<ChannelCallsArea> channelCalls_;
};

} // namespace CorvelleApp
