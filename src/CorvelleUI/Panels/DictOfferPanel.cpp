#include "CorvelleUI/Panels/DictOfferPanel.h"

#include "CorvelleUI/GhostTheme.h"
#include "CorvelleUI/PanelCallbacks.h"
#include "CorvelleUI/Panels/DictOfferCopy.h"

namespace CorvelleUI {

void DictOfferPanel::show(const std::string& wrong, const std::string& right, const BalloonAnchor& anchor)
{
    const std::string name = ghostName ? ghostName() : std::string();
    const auto self = shared_from_this();
    BalloonPanel::Show show;
    show.view = QStringLiteral("DictOfferBalloonView");
    show.properties = {
        { QStringLiteral("header"), QString::fromStdString(DictOfferCopy::header(name)) },
        { QStringLiteral("styledPrompt"),
            DictOfferCopy::styledPrompt(wrong, right, GhostTheme::shade(GhostTheme::ink(), 0.72)) },
        { QStringLiteral("prompt"), QString::fromStdString(DictOfferCopy::prompt(wrong, right)) },
    };
    show.actions = {
        { QStringLiteral("onLearn"), callbackOf(self, &DictOfferPanel::onLearn) },
        { QStringLiteral("onNotNow"), callbackOf(self, &DictOfferPanel::onNotNow) },
    };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

} // namespace CorvelleUI
