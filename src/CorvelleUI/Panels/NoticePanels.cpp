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

std::shared_ptr<AudioGuardianPanel> AudioGuardianPanel::create(BalloonPanel::Services services)
{
    return std::shared_ptr<AudioGuardianPanel>(new AudioGuardianPanel(std::move(services)));
}

AudioGuardianPanel::AudioGuardianPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void AudioGuardianPanel::show(
    const std::string& text, const std::string& symbol, const BalloonAnchor& anchor, std::function<void()> onTap)
{
    auto show = balloonShow("GuardianBalloonView", anchor, autoDismissSeconds);
    show.properties = { { "text", QString::fromStdString(text) }, { "symbol", QString::fromStdString(symbol) } };
    show.actions = { { "onTap", std::move(onTap) } };
    balloon_->show(std::move(show));
}

std::shared_ptr<DeafMicPanel> DeafMicPanel::create(BalloonPanel::Services services)
{
    return std::shared_ptr<DeafMicPanel>(new DeafMicPanel(std::move(services)));
}

DeafMicPanel::DeafMicPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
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

std::shared_ptr<EmptyTakePanel> EmptyTakePanel::create(BalloonPanel::Services services)
{
    return std::shared_ptr<EmptyTakePanel>(new EmptyTakePanel(std::move(services)));
}

EmptyTakePanel::EmptyTakePanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void EmptyTakePanel::show(const BalloonAnchor& anchor)
{
    auto show = balloonShow("EmptyTakeBalloonView", anchor, autoDismissSeconds);
    show.properties = { { "talkKey", QString::fromStdString(talkKey ? talkKey() : std::string("right Super")) } };
    show.actions = { { "onDismiss", nullptr } };
    balloon_->show(std::move(show));
}

std::shared_ptr<SessionExpiredPanel> SessionExpiredPanel::create(BalloonPanel::Services services)
{
    return std::shared_ptr<SessionExpiredPanel>(new SessionExpiredPanel(std::move(services)));
}

SessionExpiredPanel::SessionExpiredPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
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
