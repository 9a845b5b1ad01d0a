#include "CorvelleApp/Companion/CompanionPanels.h"

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/CharacterController.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/DeferredPanelHost.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Panels/DictationRecoveryPanel.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

#include <QTimer>

namespace CorvelleApp {

std::shared_ptr<CompanionPanels> CompanionPanels::create(Dependencies dependencies)
{
    std::shared_ptr<CompanionPanels> panels(new CompanionPanels(std::move(dependencies)));
    // Dragged, re-docked or peeking further out, the ghost takes its open panels along.
    if (panels->character_) {
        panels->character_->onPanelFrameChanged = [weak = std::weak_ptr(panels)](const Support::Rect&) {
            if (const auto self = weak.lock()) {
                self->followGhost();
            }
        };
    }
    return panels;
}

void CompanionPanels::followGhost()
{
    for (const auto& weak : *hosts_) {
        if (const auto host = weak.lock(); host && host->isShown()) {
            host->placeAgain();
        }
    }
}

CompanionPanels::CompanionPanels(Dependencies dependencies)
    : character_(std::move(dependencies.character))
    , stateHub_(std::move(dependencies.stateHub))
    , timers_(std::move(dependencies.timers))
    , screens_(std::move(dependencies.screens))
    , windowSystem_(std::move(dependencies.windowSystem))
    , ghostName_(std::make_shared<CorvelleUI::GhostName>(nullptr))
    , recoveryPasteboard_(std::move(dependencies.recoveryPasteboard))
    , warmUp_(std::move(dependencies.warmUp))
{
    using CorvelleUI::TransientBalloon;
    guardian_ = CorvelleUI::AudioGuardianPanel::create(balloonServices());
    deafMic_ = CorvelleUI::DeafMicPanel::create(balloonServices());
    emptyTake_ = CorvelleUI::EmptyTakePanel::create(balloonServices());
    sessionExpired_ = CorvelleUI::SessionExpiredPanel::create(balloonServices());
    recovery_ = CorvelleUI::DictationRecoveryPanel::create(balloonServices(), recoveryPasteboard_);
    // The panels live as long as this area: the rule holds them plainly.
    transientBalloons_.add(TransientBalloon::guardian, [panel = guardian_] { panel->dismiss(); });
    transientBalloons_.add(TransientBalloon::deafMic, [panel = deafMic_] { panel->dismiss(); });
    transientBalloons_.add(TransientBalloon::emptyTake, [panel = emptyTake_] { panel->dismiss(); });
    transientBalloons_.add(TransientBalloon::sessionExpired, [panel = sessionExpired_] { panel->dismiss(); });
}

CompanionPanels::~CompanionPanels() = default;

std::shared_ptr<CorvelleUI::PanelHost> CompanionPanels::makeHost()
{
    if (!windowSystem_) {
        return std::make_shared<CorvelleUI::FakePanelHost>();
    }
    // The panels are made at launch; their Qt Quick windows and views only at their first show.
    return std::make_shared<CorvelleUI::DeferredPanelHost>(
        [views = views_, system = *windowSystem_]() -> std::shared_ptr<CorvelleUI::PanelHost> {
            return quickViews().makePanelHost(views->get(), system);
        });
}

void CompanionPanels::warmUpOnce()
{
    warmUpTimer_.reset();
    if (warmUpStarted_) {
        return;
    }
    if (views_->made()) {
        // A panel of ours has paid for its own window already.
        warmUpStarted_ = true;
        return;
    }
    if (warmUp_) {
        warmUpStarted_ = true;
        warmUp_();
        return;
    }
    if (!windowSystem_) {
        return;
    }
    warmUpStarted_ = true;
    // The Qt Quick half is loaded here, on the event loop's next turn.
    QTimer::singleShot(0, [views = std::weak_ptr<LazyPanelViews>(views_)] {
        if (const auto strong = views.lock()) {
            quickViews().warmFirstQuickWindow(strong->get(), [](double ms) {
                Support::Log::info("Corvelle panels: first Qt Quick window warmed in {} ms", static_cast<long>(ms));
            });
        }
    });
}

void CompanionPanels::takeStarted()
{
    warmUpTimer_.reset();
}

void CompanionPanels::takeEnded()
{
    if (warmUpStarted_ || !timers_) {
        return;
    }
    warmUpTimer_
        = timers_->schedule(warmUpQuietSeconds, Support::weakly(weak_from_this(), &CompanionPanels::warmUpOnce));
}

CorvelleUI::BalloonPanel::Services CompanionPanels::balloonServices()
{
    auto host = makeHost();
    hosts_->push_back(host);
    // A notice never covers an open panel (the recovery panel, the notepad, a card): it goes
    // above or below it.
    auto taken = [hosts = std::weak_ptr(hosts_)](const CorvelleUI::PanelHost& self) {
        std::vector<Support::Rect> frames;
        if (const auto all = hosts.lock()) {
            for (const auto& weak : *all) {
                const auto other = weak.lock();
                if (other && other.get() != &self && other->isShown()) {
                    if (const auto frame = other->frame()) {
                        frames.push_back(*frame);
                    }
                }
            }
        }
        return frames;
    };
    auto anchorNow = [weak = std::weak_ptr(character_)]() -> std::optional<CorvelleUI::BalloonAnchor> {
        const auto character = weak.lock();
        const auto frame = character ? character->panelFrame() : std::nullopt;
        if (!frame) {
            return std::nullopt;
        }
        return CorvelleUI::BalloonAnchor { *frame, character->isDockedRight() };
    };
    return { std::move(host), timers_, screens_, std::move(taken), std::move(anchorNow) };
}

std::optional<CorvelleUI::BalloonAnchor> CompanionPanels::anchor() const
{
    if (!character_) {
        return std::nullopt;
    }
    const auto frame = character_->panelFrame();
    if (!frame) {
        return std::nullopt;
    }
    return CorvelleUI::BalloonAnchor { *frame, character_->isDockedRight() };
}

void CompanionPanels::perkUp()
{
    if (stateHub_) {
        stateHub_->fire(AppCore::CharacterTrigger::take("perkUp"));
    }
}

void CompanionPanels::showGuardianNotice(
    const std::string& text, const std::string& symbol, std::function<void()> onTap)
{
    Support::Log::info("Corvelle notice: {}", text);
    const auto where = anchor();
    if (!where && !ghostWasShown_) {
        // Raised during the launch, before the ghost is on screen: it waits for the ghost.
        Support::Log::info("Corvelle mic-notice path=held");
        heldNotices_.push_back({ text, symbol, std::move(onTap) });
        return;
    }
    if (!where) {
        Support::Log::info("Corvelle mic-notice path=no-anchor");
        return;
    }
    Support::Log::info("Corvelle mic-notice path=shown");
    perkUp();
    dismissTransientBalloons(CorvelleUI::TransientBalloon::guardian);
    guardian_->show(text, symbol, *where, std::move(onTap));
}

void CompanionPanels::ghostShown()
{
    if (ghostWasShown_) {
        return;
    }
    ghostWasShown_ = true;
    showNextHeldNotice();
}

void CompanionPanels::showNextHeldNotice()
{
    const auto where = anchor();
    if (heldNotices_.empty() || !where) {
        heldNotices_.clear();
        return;
    }
    auto notice = std::move(heldNotices_.front());
    heldNotices_.erase(heldNotices_.begin());
    Support::Log::info("Corvelle mic-notice path=shown");
    perkUp();
    dismissTransientBalloons(CorvelleUI::TransientBalloon::guardian);
    guardian_->show(notice.text, notice.symbol, *where, std::move(notice.onTap));
    if (!heldNotices_.empty() && timers_) {
        // The next one once this one had its time in the chip.
        heldNoticeTimer_ = timers_->schedule(CorvelleUI::AudioGuardianPanel::autoDismissSeconds,
            Support::weakly(std::weak_ptr<CompanionPanels>(shared_from_this()), &CompanionPanels::showNextHeldNotice));
    }
}

void CompanionPanels::showDeafMicBalloon(std::function<void()> onOpenSettings)
{
    const auto where = anchor();
    if (!where) {
        return;
    }
    perkUp();
    dismissTransientBalloons(CorvelleUI::TransientBalloon::deafMic);
    deafMic_->onOpenSettings = std::move(onOpenSettings);
    deafMic_->show(*where);
    Support::Log::info("Corvelle balloon shown kind=deafMic");
}

void CompanionPanels::showEmptyTakeBalloon()
{
    const auto where = anchor();
    if (!where) {
        return;
    }
    dismissTransientBalloons(CorvelleUI::TransientBalloon::emptyTake);
    emptyTake_->show(*where);
    Support::Log::info("Corvelle balloon shown kind=emptyTake");
}

void CompanionPanels::offerSessionExpired(double now, std::function<void()> onOpenSettings)
{
    const auto where = anchor();
    if (!where) {
        return;
    }
    if (lastSessionExpiredAt_ && now - *lastSessionExpiredAt_ < sessionExpiredQuietSeconds) {
        return;
    }
    lastSessionExpiredAt_ = now;
    dismissTransientBalloons(CorvelleUI::TransientBalloon::sessionExpired);
    sessionExpired_->onOpenSettings = std::move(onOpenSettings);
    sessionExpired_->show(*where);
}

void CompanionPanels::showRecovery(
    const std::string& text, const std::string& header, std::optional<Pill> pill, std::function<void()> then)
{
    dismissTransientBalloons();
    // The pill shown with this panel; it goes when the panel is closed or copied from.
    const auto pillShow = std::make_shared<std::optional<std::uint64_t>>();
    std::function<void()> onClosed = std::move(then);
    if (pill) {
        onClosed = [guardian = std::weak_ptr<CorvelleUI::AudioGuardianPanel>(guardian_), pillShow,
                       then = std::move(onClosed)] {
            const auto chip = guardian.lock();
            if (chip && *pillShow && chip->balloon().isCurrent(**pillShow)) {
                chip->dismiss();
            }
            if (then) {
                then();
            }
        };
    }
    // With no ghost to sit beside, the panel still opens: the words are never dropped.
    recovery_->show(text, anchor(), header, std::move(onClosed));
    Support::Log::info("Corvelle balloon shown kind=recovery anchor={}", anchor() ? "ghost" : "centred");
    if (pill) {
        showGuardianNotice(pill->text, pill->symbol);
        if (guardian_->isShowing()) {
            *pillShow = guardian_->balloon().generation();
        }
    }
}

void CompanionPanels::setTalkKeyName(std::function<std::string()> talkKey)
{
    emptyTake_->talkKey = std::move(talkKey);
}

void CompanionPanels::adoptGhostName(
    std::shared_ptr<Store::IdentityStore> identity, std::optional<std::string> storedName)
{
    ghostName_ = std::make_shared<CorvelleUI::GhostName>(std::move(identity), std::move(storedName));
}

std::string CompanionPanels::ghostName() const
{
    return ghostName_ ? ghostName_->name() : std::string(CorvelleUI::GhostName::defaultName);
}

void CompanionPanels::dismissTransientBalloons(std::optional<CorvelleUI::TransientBalloon> except)
{
    transientBalloons_.dismiss(except);
}

} // namespace CorvelleApp
