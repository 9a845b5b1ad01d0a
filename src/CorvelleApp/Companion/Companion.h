#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "AppCore/SkinCatalog.h"
#include "CharacterKit/Geometry.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CorvelleApp/Companion/StatusIcon.h"
#include "CorvelleApp/PreviewMove.h"
#include "Support/Date.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"

namespace AppCore {
class CharacterStateHub;
class ImageDecoding;
} // namespace AppCore
namespace Support {
class MainThreadTimers;
class OneShotTimer;
} // namespace Support

namespace CharacterKit {
class CeremonyDirector;
class CharacterController;
class MissionEngine;
class SkinUnlockEngine;
} // namespace CharacterKit
namespace Store {
class CeremonyQueueStore;
class EventLog;
class IdentityStore;
class MissionStore;
class ModeStore;
class RecordingStore;
class SkinStateStore;
} // namespace Store
namespace Support {
class MainQueue;
}

namespace CorvelleApp {

// The companion: the ghost (its character controller and the state hub whose only receiver it
// is), its progression (ceremonies, skin unlocks, missions), its look (the equipped skin and the
// day's mood), what it shows of each take, the debug preview moves, and the status icon with its
// menu (Quit); the panels beside it are CompanionPanels'. Built
// first in the launch, so that every later area can speak through it. UI thread only: every
// member is called there, and everything it schedules or posts holds it weakly.
class Companion : public std::enable_shared_from_this<Companion> {
public:
    // How far back a recording counts as recent activity for the day's mood.
    static constexpr double dailyMoodWindowSeconds = 172'800;
    static constexpr CharacterKit::Size ghostSize { 150, 200 };
    static constexpr double heldPoseSeconds = 6.0;
    static constexpr double previewGlowSeconds = 60.0;
    static constexpr double heldListeningLevel = 0.65;
    static constexpr double demoListeningDelaySeconds = 0.4;
    static constexpr double demoListeningLevel = 0.6;

    struct Dependencies {
        // The ghost, built with the application controller on the desktop it was given.
        std::shared_ptr<CharacterKit::CharacterController> character;
        // The same desktop's main-thread timers: the preview reverts and the demo pose.
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Where the mission feed waits for a take's save.
        std::shared_ptr<Support::Executor> executor;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        Support::Calendar calendar = Support::Calendar::current();
    };

    // What the companion keeps of the library, handed over once the stores are open.
    struct Progression {
        std::shared_ptr<Store::CeremonyQueueStore> ceremonies;
        std::shared_ptr<Store::EventLog> events;
        std::shared_ptr<Store::SkinStateStore> skins;
        std::shared_ptr<Store::MissionStore> missions;
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::IdentityStore> identity;
        // The flags; "debug.preview.moves" arms the preview moves.
        std::shared_ptr<Store::ModeStore> flags;
        AppCore::SkinCatalog catalog;
        // The resource bundle the skins' textures are read from, and their decoder.
        std::filesystem::path bundle;
        std::shared_ptr<const AppCore::ImageDecoding> decoder;
        // The newest dictation when the progression starts (`latestDictationID`, read off the UI
        // thread): a take of an earlier run, which counts as fed.
        std::optional<std::string> latestDictationID;
    };

    // Builds the state hub over the character; starts nothing.
    static std::shared_ptr<Companion> create(Dependencies dependencies);
    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // The status icon's state line and account entries (see StatusIcon). Kept until the icon is
    // shown, which then shows the latest of each.
    void setStatus(const std::string& text);
    void setAccountActions(StatusIcon::AccountActions actions);
    void showAccount(const std::optional<std::string>& signedInEmail);
    // The tray's icon with the status line and Quit, made once the talk key is armed.
    void showStatusIcon(std::unique_ptr<StatusIcon> icon);

    // Every claim on the ghost's state goes through the hub; the character is its one receiver.
    const std::shared_ptr<AppCore::CharacterStateHub>& stateHub() const { return stateHub_; }
    const std::shared_ptr<CharacterKit::CharacterController>& character() const { return character_; }

    // The id of the newest dictation in `recordings`; none when there is none or it cannot be
    // read ("Corvelle missions: latest dictation unread: …"). Blocks on the store.
    static std::optional<std::string> latestDictationID(Store::RecordingStore& recordings);
    // The ceremony director (whose pending state drives the ghost's glow), the skin unlock
    // engine and the mission engine; remembers the progression's newest dictation as already fed and logs
    // "Corvelle missions: engine live (pending ceremonies=YES|no)". Runs once.
    void startProgression(Progression progression);
    const std::shared_ptr<CharacterKit::CeremonyDirector>& ceremonyDirector() const { return ceremonyDirector_; }
    const std::shared_ptr<CharacterKit::SkinUnlockEngine>& skinUnlockEngine() const { return skinUnlockEngine_; }
    const std::shared_ptr<CharacterKit::MissionEngine>& missionEngine() const { return missionEngine_; }
    const std::optional<std::string>& lastMissionFedDictationID() const { return lastMissionFedDictationID_; }

    // The skin the identity row names: the classic look for the common skin, a skin the catalogue
    // lacks or an identity that cannot be read; otherwise the skin's material with its texture
    // from `bundle` (none when it is missing or does not decode).
    static CharacterKit::ResolvedSkinStyle resolveEquippedSkinStyle(Store::IdentityStore& identity,
        const AppCore::SkinCatalog& catalog, const std::filesystem::path& bundle,
        const AppCore::ImageDecoding& decoder);
    // Dresses the ghost in the equipped skin, then works out the day's mood; both are read off
    // the UI thread and land on a later turn of the main queue.
    void applyEquippedLook();
    // The day's mood from the recordings of the last 48 hours and the identity's dormancy, read
    // off the UI thread; an unreadable store counts as no recording and not dormant. Of two
    // recomputes in flight, the newer sets the mood.
    void recomputeDailyMood();

    // Told each time the ceremony queue turns from empty to waiting or back (the room's model
    // starts a ceremony queued while it is on screen); empty until the room is made.
    std::function<void(bool pending)> onPendingChanged;

    // The show and hide seams of the surfaces: the ghost at 150 × 200, and its removal.
    bool showGhost();
    void hideGhost();

    // The listening pose (level 0.6), 0.4 s from now.
    void scheduleDemoListening();

    // What the ghost shows of a take. A take started: where its text goes (the application's
    // name, "Cursor" without one); text sent to the notepad: "Notepad"; the take ended: the
    // midnight skin check, then, once `lastSave` is done, the mission feed.
    void takeStarted(const std::optional<std::string>& applicationName);
    void textRoutedToNotepad();
    void takeEnded(Support::TaskHandle lastSave);
    // Feeds the newest dictation to the missions unless it was fed already ("Corvelle missions:
    // dictation fed — mission rows updated").
    void feedMissionsFromDictation();

    // The ghost menu's debug moves: whether the flag arms them, and one move.
    bool previewMovesArmed() const;
    void previewMove(PreviewMove move);
    void revertPreviewState();
    void revertPreviewGlow();
    const std::set<PreviewMove>& previewHolds() const { return previewHolds_; }

private:
    explicit Companion(Dependencies dependencies);

    void pendingChanged(bool pending);
    std::unique_ptr<Support::OneShotTimer> scheduleOnSelf(double seconds, void (Companion::*action)());

    std::unique_ptr<StatusIcon> statusIcon_;
    std::optional<std::string> status_;
    std::optional<StatusIcon::AccountActions> accountActions_;
    std::optional<std::optional<std::string>> account_;
    std::shared_ptr<CharacterKit::CharacterController> character_;
    std::shared_ptr<AppCore::CharacterStateHub> stateHub_;
    std::shared_ptr<Support::MainThreadTimers> timers_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Support::Executor> executor_;
    std::function<Support::Date()> now_;
    Support::Calendar calendar_;

    std::optional<Progression> progression_;
    std::shared_ptr<CharacterKit::CeremonyDirector> ceremonyDirector_;
    std::shared_ptr<CharacterKit::SkinUnlockEngine> skinUnlockEngine_;
    std::shared_ptr<CharacterKit::MissionEngine> missionEngine_;
    std::optional<std::string> lastMissionFedDictationID_;
    // The looks and the moods asked for: only the latest of each is applied.
    Support::Generation looks_;
    Support::Generation moodReads_;

    std::set<PreviewMove> previewHolds_;
    std::unique_ptr<Support::OneShotTimer> previewStateRevert_;
    std::unique_ptr<Support::OneShotTimer> previewGlowRevert_;
    std::unique_ptr<Support::OneShotTimer> demoListening_;
};

} // namespace CorvelleApp
