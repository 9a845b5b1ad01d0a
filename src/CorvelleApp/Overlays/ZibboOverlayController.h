#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QVariant>

#include "AppCore/CharacterState.h"
#include "CorvelleUI/Assistant/ZibboChatModel.h"
#include "Support/Date.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

// What the overlay does with the ghost: perch it on the panel and give it cues.
class OverlayGhost {
public:
    virtual ~OverlayGhost() = default;
    virtual std::optional<Support::Rect> panelFrame() const = 0;
    virtual void beginPerch(const Support::Rect& chatPanel) = 0;
    virtual void perchTargetMoved(const Support::Rect& chatPanel) = 0;
    virtual void endPerch() = 0;
    virtual void setChatTyping(bool typing) = 0;
    virtual void render(const AppCore::CharacterState& state) = 0;
    virtual void fire(const AppCore::CharacterTrigger& trigger) = 0;
};

// What the overlay's view is given besides the model: the palette and its three callbacks.
struct ZibboOverlayContent {
    QVariant palette;
    QObject* viewModel = nullptr;
    std::function<void()> close;
    std::function<void()> openInHub;
    std::function<void(bool)> typingChanged;
};

// The assistant overlay's window: a key panel of 420 × 600 that takes the keyboard when shown,
// moved by its background, whose own key handling takes Escape before the composer sees it.
// Frames in desktop coordinates. Main thread only.
class ZibboOverlayWindow {
public:
    struct Events {
        std::function<void()> escape;
        std::function<void()> moved;
        std::function<void()> closed;
    };
    virtual ~ZibboOverlayWindow() = default;
    virtual Support::Rect frame() const = 0;
    virtual void setContent(ZibboOverlayContent content) = 0;
    virtual void setEvents(Events events) = 0;
    // In front without activation, then made the focused window.
    virtual void orderFrontAndMakeKey() = 0;
    virtual void close() = 0;
};

// The compact chat with the companion beside the ghost: it continues the last conversation when
// reopened within 30 seconds, perches the ghost on its panel (not during a call recording),
// gives the ghost its thinking and delivery cues, closes itself after 90 quiet seconds and on
// Escape. One for the life of the process; its window is made at each opening. Main thread only;
// held by a shared pointer, and every callback, timer and subscription holds it weakly.
class ZibboOverlayController : public std::enable_shared_from_this<ZibboOverlayController> {
public:
    static constexpr Support::Size panelSize { 420, 600 };
    static constexpr double autoCloseDelay = 90;

    struct Services {
        std::shared_ptr<OverlayGhost> character;
        std::shared_ptr<CorvelleUI::ZibboChatModel> viewModel;
        std::function<QVariant()> palette;
        std::function<void(std::optional<std::string>)> openInHub;
        std::function<bool()> recordingActive;
        std::function<Support::Date()> now;
        std::function<std::shared_ptr<ZibboOverlayWindow>(const Support::Rect& frame)> makeWindow;
        std::shared_ptr<Support::ScreenList> screens;
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    static std::shared_ptr<ZibboOverlayController> create(Services services);
    ~ZibboOverlayController();

    // Opens the overlay, or brings the open one to the front; nothing without an assistant model.
    void show();
    // The assistant's model, when it comes after the controller.
    void setViewModel(std::shared_ptr<CorvelleUI::ZibboChatModel> model) { services_.viewModel = std::move(model); }
    // Where "Open in Hub" goes, when it comes after the controller.
    void setOpenInHub(std::function<void(std::optional<std::string>)> open) { services_.openInHub = std::move(open); }
    // Ends the perch and closes the open panel; nothing when closed.
    void closePanel();
    // A call started: the ghost leaves the open panel's side (the panel stays); nothing when closed.
    void endPerch();

    static Support::Rect frameNextToGhost(
        const std::optional<Support::Rect>& anchor, const Support::ScreenList* screens);

    const std::shared_ptr<ZibboOverlayWindow>& panel() const { return panel_; }
    bool countdownRunning() const { return autoCloseTimer_ != nullptr; }

private:
    explicit ZibboOverlayController(Services services);
    bool recording() const;
    void subscribe();
    void phaseChanged(const CorvelleUI::ZibboPhase& phase);
    void revealChanged(const std::optional<std::string>& id);
    void typingChanged(bool typing);
    void evaluateCountdown();
    void windowWillClose();

    Services services_;
    std::shared_ptr<ZibboOverlayWindow> panel_;
    std::optional<std::string> lastConversationID_;
    std::optional<Support::Date> closedAt_;
    Support::Subscription phaseSubscription_;
    Support::Subscription revealSubscription_;
    std::unique_ptr<Support::OneShotTimer> autoCloseTimer_;
    bool typing_ = false;
    bool lastPhaseWasThinking_ = false;
    std::optional<std::string> lastRevealID_;
    bool observedPhaseIsIdle_ = true;
    bool observedRevealing_ = false;
    bool lastArmEvaluation_ = false;
};

} // namespace CorvelleApp
