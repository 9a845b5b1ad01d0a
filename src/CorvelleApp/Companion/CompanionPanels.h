#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/PanelWindowSystem.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "CorvelleUI/TransientBalloons.h"

namespace AppCore {
class CharacterStateHub;
}
namespace Support {
class MainThreadTimers;
class OneShotTimer;
class ScreenList;
} // namespace Support

namespace CharacterKit {
class CharacterController;
} // namespace CharacterKit
namespace CorvelleUI {
class AudioGuardianPanel;
class DeafMicPanel;
class DictationRecoveryPanel;
class EmptyTakePanel;
class GhostName;
class SessionExpiredPanel;
} // namespace CorvelleUI
namespace Store {
class IdentityStore;
}

namespace CorvelleApp {

// The panels beside the ghost: the balloons, the recovery panel and the cards, each controller
// with a window of its own (made at its first show, never at launch), the one-balloon rule they
// share, and the anchor they are placed at. Other areas show their panels through the functions
// here. UI thread only: every member is called there, and every closure handed out holds the
// area weakly.
class CompanionPanels : public std::enable_shared_from_this<CompanionPanels> {
public:
    struct Dependencies {
        // The ghost, whose panel frame and docking side anchor every balloon.
        std::shared_ptr<CharacterKit::CharacterController> character;
        std::shared_ptr<AppCore::CharacterStateHub> stateHub;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::ScreenList> screens;
        // The desktop's window system for the real windows; none: the panels are in-memory
        // (FakePanelHost), as in the smoke harness.
        std::optional<CorvelleUI::PanelWindowSystem> windowSystem;
        // Where the recovery panel's Copy writes: the desktop's clipboard.
        CorvelleUI::RecoveryPasteboard recoveryPasteboard;
        // What pays for the first Qt Quick window ahead of a panel; none: the Qt Quick half's
        // own, when the panels have real windows.
        std::function<void()> warmUp;
    };

    // How long after a take, with no other take since, the first Qt Quick window is paid for.
    static constexpr double warmUpQuietSeconds = 10;

    // How long the session-expired balloon stays away after it showed.
    static constexpr double sessionExpiredQuietSeconds = 3600;

    static std::shared_ptr<CompanionPanels> create(Dependencies dependencies);
    ~CompanionPanels();
    CompanionPanels(const CompanionPanels&) = delete;
    CompanionPanels& operator=(const CompanionPanels&) = delete;

    // A new host for one controller: a Qt Quick window of its own, or an in-memory one.
    std::shared_ptr<CorvelleUI::PanelHost> makeHost();
    // What a controller's BalloonPanel is made with: a new host, the timers and the screens.
    CorvelleUI::BalloonPanel::Services balloonServices();
    // The one-balloon rule, where every transient balloon registers its dismissal.
    CorvelleUI::TransientBalloons& transientBalloons() { return transientBalloons_; }
    // The clipboard the recovery panel's Copy writes, for every other Copy of ours.
    const CorvelleUI::RecoveryPasteboard& recoveryPasteboard() const { return recoveryPasteboard_; }

    // The ghost's panel frame and docking side now; none while the ghost has no panel.
    std::optional<CorvelleUI::BalloonAnchor> anchor() const;
    // Closes the transient balloons but `except`, in their fixed order.
    void dismissTransientBalloons(std::optional<CorvelleUI::TransientBalloon> except = std::nullopt);

    // A one-line notice with a symbol in the guardian chip, the other transient balloons closed
    // ("Corvelle mic-notice path=shown"); the ghost perks up as it opens. Before the ghost is on
    // screen it waits ("Corvelle mic-notice path=held") and shows once `ghostShown` is called;
    // later notices that find no ghost are dropped ("Corvelle mic-notice path=no-anchor"). Every
    // notice is also one log line when it is raised ("Corvelle notice: <text>"). `onTap`, when
    // given, runs after a tap has closed it.
    void showGuardianNotice(const std::string& text, const std::string& symbol, std::function<void()> onTap = nullptr);
    // The ghost is on screen: the notices raised before it show, one after another, each for
    // its own time in the chip.
    void ghostShown();
    // A take whose microphone delivered silence: the ghost perks up and the deaf-microphone
    // balloon shows; `onOpenSettings` is its button's action (none: the button only closes it).
    void showDeafMicBalloon(std::function<void()> onOpenSettings = nullptr);
    // A take in which no speech was found.
    void showEmptyTakeBalloon();
    // The backend session expired: the balloon at most once an hour (`now` in seconds of any
    // steady clock), `onOpenSettings` behind its button.
    void offerSessionExpired(double now, std::function<void()> onOpenSettings = nullptr);
    // Text that was not put where it was meant to go: the recovery panel, with every transient
    // balloon closed. Without a ghost it opens centred on the main screen. `header` says why the
    // text is there (an insert that failed, unless told otherwise).
    // `pill`, when given, is a notice shown with the panel in the guardian chip, which closes
    // with the panel when the user closes or copies it. `onClosed`, when given, runs once the
    // user closed the panel or copied from it (not when it timed out or another took its place).
    struct Pill {
        std::string text;
        std::string symbol;
    };
    void showRecovery(const std::string& text,
        const std::string& header = CorvelleUI::DictationRecoveryViewModel::failedInsertHeader,
        std::optional<Pill> pill = std::nullopt, std::function<void()> onClosed = nullptr);
    // Pays the first Qt Quick window's cost once, so that the first balloon does not ("Corvelle
    // panels: first Qt Quick window warmed in %d ms"). Does nothing with in-memory panels, when
    // done before, or once a panel of this area has made its own window.
    void warmUpOnce();
    // A take began: nothing is warmed while the user speaks.
    void takeStarted();
    // A take ended: once `warmUpQuietSeconds` pass without another, the first Qt Quick window is
    // warmed. Until the user's first take nothing of Qt Quick is loaded but for a panel shown.
    void takeEnded();
    // Places every open panel beside the ghost's frame again (the controller's
    // onPanelFrameChanged, set at creation, calls it when the ghost moved).
    void followGhost();
    // What the empty-take balloon tells the user to press ("right Super", "right Alt").
    void setTalkKeyName(std::function<std::string()> talkKey);

    // The companion's name for every panel, over the identity store once it is open and the
    // name read from it at launch; "Zib" until then.
    void adoptGhostName(std::shared_ptr<Store::IdentityStore> identity, std::optional<std::string> storedName);
    std::string ghostName() const;
    const std::shared_ptr<CorvelleUI::GhostName>& ghostNameHolder() const { return ghostName_; }

    const std::shared_ptr<AppCore::CharacterStateHub>& stateHub() const { return stateHub_; }
    const std::shared_ptr<CorvelleUI::AudioGuardianPanel>& guardian() const { return guardian_; }
    const std::shared_ptr<CorvelleUI::DeafMicPanel>& deafMic() const { return deafMic_; }
    const std::shared_ptr<CorvelleUI::EmptyTakePanel>& emptyTake() const { return emptyTake_; }
    const std::shared_ptr<CorvelleUI::SessionExpiredPanel>& sessionExpired() const { return sessionExpired_; }
    const std::shared_ptr<CorvelleUI::DictationRecoveryPanel>& recovery() const { return recovery_; }

private:
    explicit CompanionPanels(Dependencies dependencies);
    void perkUp();

    std::shared_ptr<CharacterKit::CharacterController> character_;
    std::shared_ptr<AppCore::CharacterStateHub> stateHub_;
    std::shared_ptr<Support::MainThreadTimers> timers_;
    std::shared_ptr<Support::ScreenList> screens_;
    std::optional<CorvelleUI::PanelWindowSystem> windowSystem_;
    // Shared with the hosts it makes, which make it at the first show of any of them.
    std::shared_ptr<LazyPanelViews> views_ = std::make_shared<LazyPanelViews>();
    CorvelleUI::TransientBalloons transientBalloons_;
    std::shared_ptr<CorvelleUI::GhostName> ghostName_;
    CorvelleUI::RecoveryPasteboard recoveryPasteboard_;

    std::shared_ptr<CorvelleUI::AudioGuardianPanel> guardian_;
    std::shared_ptr<CorvelleUI::DeafMicPanel> deafMic_;
    std::shared_ptr<CorvelleUI::EmptyTakePanel> emptyTake_;
    std::shared_ptr<CorvelleUI::SessionExpiredPanel> sessionExpired_;
    std::shared_ptr<CorvelleUI::DictationRecoveryPanel> recovery_;
    std::optional<double> lastSessionExpiredAt_;
    bool warmUpStarted_ = false;
    std::function<void()> warmUp_;
    std::unique_ptr<Support::OneShotTimer> warmUpTimer_;
    // Every panel's host made here, so that a balloon keeps clear of the panels open beside it.
    std::shared_ptr<std::vector<std::weak_ptr<CorvelleUI::PanelHost>>> hosts_
        = std::make_shared<std::vector<std::weak_ptr<CorvelleUI::PanelHost>>>();
    // Notices raised before the ghost was first on screen, oldest first.
    struct HeldNotice {
        std::string text;
        std::string symbol;
        std::function<void()> onTap;
    };
    std::vector<HeldNotice> heldNotices_;
    bool ghostWasShown_ = false;
    std::unique_ptr<Support::OneShotTimer> heldNoticeTimer_;
    void showNextHeldNotice();
};

} // namespace CorvelleApp
