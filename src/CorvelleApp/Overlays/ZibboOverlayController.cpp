#include "CorvelleApp/Overlays/ZibboOverlayController.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/BalloonPlacement.h"
#include "Support/Log.h"
#include "ZibboCore/OverlaySessionPolicy.h"

namespace CorvelleApp {
namespace {

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;
using Support::Rect;

} // namespace

ZibboOverlayController::ZibboOverlayController(Services services)
    : services_(std::move(services))
{
}

ZibboOverlayController::~ZibboOverlayController() = default;

std::shared_ptr<ZibboOverlayController> ZibboOverlayController::create(Services services)
{
    return std::shared_ptr<ZibboOverlayController>(new ZibboOverlayController(std::move(services)));
}

bool ZibboOverlayController::recording() const
{
    return services_.recordingActive && services_.recordingActive();
}

Rect ZibboOverlayController::frameNextToGhost(const std::optional<Rect>& anchor, const Support::ScreenList* screens)
{
    return CorvelleUI::BalloonPlacement::panelBesideGhost(
        panelSize, anchor, screens, CorvelleUI::BalloonPlacement::CentreIn::visibleFrame);
}

void ZibboOverlayController::show()
{
    if (!services_.viewModel) {
        Support::Log::info("Corvelle overlay: no assistant model yet");
        return;
    }
    if (panel_) {
        panel_->orderFrontAndMakeKey();
        autoCloseTimer_.reset();
        return;
    }
    const auto opening = ZibboCore::OverlaySessionPolicy::opening(lastConversationID_, closedAt_, services_.now());
    if (const auto* id = opening.resumedConversationID()) {
        services_.viewModel->selectConversation(*id);
    } else {
        services_.viewModel->startNewChat();
    }
    const auto frame = frameNextToGhost(services_.character->panelFrame(), services_.screens.get());

    auto panel = services_.makeWindow(frame);
    std::weak_ptr<ZibboOverlayController> weak = weak_from_this();
    auto closing = [weak] {
        if (auto self = weak.lock()) {
            self->closePanel();
        }
    };
    panel->setEvents({ closing,
        [weak] {
            if (auto self = weak.lock(); self && self->panel_) {
                self->services_.character->perchTargetMoved(self->panel_->frame());
            }
        },
        [weak] {
            if (auto self = weak.lock(); self && self->panel_) {
                self->windowWillClose();
            }
        } });
    ZibboOverlayContent content;
    content.palette = services_.palette ? services_.palette() : QVariant();
    content.viewModel = services_.viewModel->viewObject();
    content.close = closing;
    content.openInHub = [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->services_.openInHub) {
            self->services_.openInHub(self->services_.viewModel->selectedID());
        }
        self->closePanel();
    };
    content.typingChanged = [weak](bool typing) {
        if (auto self = weak.lock()) {
            self->typingChanged(typing);
        }
    };
    panel->setContent(std::move(content));
    panel_ = panel;
    panel->orderFrontAndMakeKey();
    subscribe();
    if (!recording()) {
        services_.character->beginPerch(panel->frame());
    }
}

void ZibboOverlayController::closePanel()
{
    if (!panel_) {
        return;
    }
    services_.character->endPerch();
    auto panel = panel_;
    windowWillClose();
    panel->close();
}

void ZibboOverlayController::endPerch()
{
    if (panel_) {
        services_.character->endPerch();
    }
}

void ZibboOverlayController::subscribe()
{
    const auto& model = *services_.viewModel;
    typing_ = false;
    lastPhaseWasThinking_ = false;
    lastRevealID_ = model.revealingMessageID();
    observedPhaseIsIdle_ = !model.phase().thinking;
    observedRevealing_ = lastRevealID_.has_value();
    lastArmEvaluation_
        = ZibboCore::OverlaySessionPolicy::shouldArmAutoClose(observedPhaseIsIdle_, observedRevealing_, typing_);

    std::weak_ptr<ZibboOverlayController> weak = weak_from_this();
    phaseSubscription_ = services_.viewModel->observePhase([weak](const CorvelleUI::ZibboPhase& phase) {
        if (auto self = weak.lock()) {
            self->phaseChanged(phase);
        }
    });
    revealSubscription_ = services_.viewModel->observeRevealingMessageID([weak](const std::optional<std::string>& id) {
        if (auto self = weak.lock()) {
            self->revealChanged(id);
        }
    });
}

void ZibboOverlayController::phaseChanged(const CorvelleUI::ZibboPhase& phase)
{
    observedPhaseIsIdle_ = !phase.thinking;
    if (!recording()) {
        if (phase.thinking && !lastPhaseWasThinking_) {
            services_.character->render(CharacterState(Activity::processing, Mood::neutral, 0, 0));
        } else if (!phase.thinking && lastPhaseWasThinking_) {
            services_.character->render(CharacterState(Activity::peeking, Mood::neutral, 0, 0));
        }
    }
    lastPhaseWasThinking_ = phase.thinking;
    evaluateCountdown();
}

void ZibboOverlayController::revealChanged(const std::optional<std::string>& id)
{
    observedRevealing_ = id.has_value();
    if (id && !lastRevealID_ && !recording()) {
        services_.character->fire(AppCore::CharacterTrigger::deliverPulse());
    }
    lastRevealID_ = id;
    evaluateCountdown();
}

void ZibboOverlayController::typingChanged(bool typing)
{
    typing_ = typing;
    services_.character->setChatTyping(typing);
    evaluateCountdown();
}

void ZibboOverlayController::evaluateCountdown()
{
    if (ZibboCore::OverlaySessionPolicy::shouldArmAutoClose(observedPhaseIsIdle_, observedRevealing_, typing_)) {
        if (!lastArmEvaluation_ && !autoCloseTimer_) {
            std::weak_ptr<ZibboOverlayController> weak = weak_from_this();
            autoCloseTimer_ = services_.timers->schedule(autoCloseDelay, [weak] {
                if (auto self = weak.lock()) {
                    self->autoCloseTimer_.reset();
                    self->closePanel();
                }
            });
        }
        lastArmEvaluation_ = true;
    } else {
        autoCloseTimer_.reset();
        lastArmEvaluation_ = false;
    }
}

void ZibboOverlayController::windowWillClose()
{
    closedAt_ = services_.now();
    lastConversationID_ = services_.viewModel->selectedID();
    if (lastPhaseWasThinking_ && !recording()) {
        services_.character->render(CharacterState(Activity::peeking, Mood::neutral, 0, 0));
    }
    services_.character->endPerch();
    services_.character->setChatTyping(false);
    typing_ = false;
    autoCloseTimer_.reset();
    phaseSubscription_.cancel();
    revealSubscription_.cancel();
    panel_.reset();
}

} // namespace CorvelleApp
