#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/PanelWindowSystem.h"
#include "CorvelleUI/TransientBalloons.h"

namespace AppCore {
class CharacterStateHub;
}
namespace CharacterKit {
class CharacterController;
class MainThreadTimers;
class ScreenList;
} // namespace CharacterKit
namespace CorvelleUI {
class PanelViews;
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
        std::shared_ptr<CharacterKit::MainThreadTimers> timers;
        std::shared_ptr<CharacterKit::ScreenList> screens;
        // The desktop's window system for the real windows; none: the panels are in-memory
        // (FakePanelHost), as in the smoke harness.
        std::optional<CorvelleUI::PanelWindowSystem> windowSystem;
    };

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

    // The ghost's panel frame and docking side now; none while the ghost has no panel.
    std::optional<CorvelleUI::BalloonAnchor> anchor() const;
    // Closes the transient balloons but `except`, in their fixed order.
    void dismissTransientBalloons(std::optional<CorvelleUI::TransientBalloon> except = std::nullopt);

    const std::shared_ptr<AppCore::CharacterStateHub>& stateHub() const { return stateHub_; }

private:
    explicit CompanionPanels(Dependencies dependencies);

    std::shared_ptr<CharacterKit::CharacterController> character_;
    std::shared_ptr<AppCore::CharacterStateHub> stateHub_;
    std::shared_ptr<CharacterKit::MainThreadTimers> timers_;
    std::shared_ptr<CharacterKit::ScreenList> screens_;
    std::optional<CorvelleUI::PanelWindowSystem> windowSystem_;
    std::shared_ptr<CorvelleUI::PanelViews> views_;
    CorvelleUI::TransientBalloons transientBalloons_;
};

} // namespace CorvelleApp
