#include "CorvelleUI/Panels/DictationRecoveryPanel.h"

#include <utility>

namespace CorvelleUI {

std::shared_ptr<DictationRecoveryPanel> DictationRecoveryPanel::create(
    BalloonPanel::Services services, RecoveryPasteboard pasteboard)
{
    return std::shared_ptr<DictationRecoveryPanel>(
        new DictationRecoveryPanel(std::move(services), std::move(pasteboard)));
}

DictationRecoveryPanel::DictationRecoveryPanel(BalloonPanel::Services services, RecoveryPasteboard pasteboard)
    : BalloonNotice(services)
    , timers_(services.timers)
    , pasteboard_(std::move(pasteboard))
{
}

void DictationRecoveryPanel::dismiss()
{
    if (delayedClose_) {
        delayedClose_->invalidate();
        delayedClose_.reset();
    }
    balloon_->dismiss();
}

void DictationRecoveryPanel::show(const std::string& text, const std::optional<BalloonAnchor>& anchor,
    const std::string& header, std::function<void()> onClosed)
{
    dismiss();
    const std::weak_ptr<DictationRecoveryPanel> weak = weak_from_this();
    // The show about to begin: the model's requests act on it only.
    const auto generation = balloon_->generation() + 1;
    const auto closeThisShow = [weak, generation, onClosed = std::make_shared<std::function<void()>>(
                                                      std::move(onClosed))] {
        if (const auto self = weak.lock(); self && self->balloon_->isCurrent(generation)) {
            self->dismiss();
            if (const auto then = std::exchange(*onClosed, nullptr)) {
                then();
            }
        }
    };
    auto model = DictationRecoveryViewModel::create(
        text, pasteboard_,
        [weak](double seconds, std::function<void()> action) {
            const auto self = weak.lock();
            if (!self || !self->timers_) {
                return;
            }
            self->delayedClose_ = self->timers_->schedule(seconds, std::move(action));
        },
        closeThisShow,
        [weak, generation] {
            if (const auto self = weak.lock(); self && self->balloon_->isCurrent(generation)) {
                self->balloon_->stopTimer();
            }
        },
        header);
    model_ = model;

    BalloonPanel::Show show;
    show.view = QStringLiteral("DictationRecoveryView");
    show.model = model;
    show.anchor = anchor;
    show.timeout = autoDismissSeconds;
    balloon_->show(std::move(show));
}

} // namespace CorvelleUI
