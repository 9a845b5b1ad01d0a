#include "CorvelleUI/Panels/NoticePanels.h"

#include "CorvelleUI/PanelCallbacks.h"

namespace CorvelleUI {

namespace {

BalloonPanel::Show balloonShow(const char* view, const BalloonAnchor& anchor, double timeout)
{
    BalloonPanel::Show show;
    show.view = QString::fromUtf8(view);
    show.anchor = anchor;
    show.timeout = timeout;
    return show;
}

} // namespace

void AudioGuardianPanel::show(
    const std::string& text, const std::string& symbol, const BalloonAnchor& anchor, std::function<void()> onTap)
{
    auto show = balloonShow("GuardianBalloonView", anchor, autoDismissSeconds);
    show.properties = { { "text", QString::fromStdString(text) }, { "symbol", QString::fromStdString(symbol) } };
    show.actions = { { "onTap", std::move(onTap) } };
    balloon_->show(std::move(show));
}

void DeafMicPanel::show(const BalloonAnchor& anchor)
{
    auto show = balloonShow("DeafMicBalloonView", anchor, autoDismissSeconds);
    show.actions = {
        { "onOpenSettings", callbackOf(shared_from_this(), &DeafMicPanel::onOpenSettings) },
        { "onDismiss", nullptr },
    };
    balloon_->show(std::move(show));
}

void EmptyTakePanel::show(const BalloonAnchor& anchor)
{
    auto show = balloonShow("EmptyTakeBalloonView", anchor, autoDismissSeconds);
    show.properties = { { "talkKey", QString::fromStdString(talkKey ? talkKey() : std::string("right Super")) } };
    show.actions = { { "onDismiss", nullptr } };
    balloon_->show(std::move(show));
}

void SessionExpiredPanel::show(const BalloonAnchor& anchor)
{
    auto show = balloonShow("SessionExpiredBalloonView", anchor, autoDismissSeconds);
    show.actions = {
        { "onOpenSettings", callbackOf(shared_from_this(), &SessionExpiredPanel::onOpenSettings) },
        { "onDismiss", nullptr },
    };
    balloon_->show(std::move(show));
}

} // namespace CorvelleUI
