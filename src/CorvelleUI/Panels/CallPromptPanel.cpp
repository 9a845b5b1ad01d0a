#include "CorvelleUI/Panels/CallPromptPanel.h"

#include "CorvelleUI/PanelCallbacks.h"
#include "CorvelleUI/Panels/CallPromptCopy.h"

namespace CorvelleUI {

void CallPromptPanel::show(const std::string& appName, const BalloonAnchor& anchor)
{
    const std::string name = ghostName ? ghostName() : std::string();
    const auto self = shared_from_this();
    BalloonPanel::Show show;
    show.view = QStringLiteral("CallPromptView");
    show.properties = {
        { QStringLiteral("kicker"), QString::fromStdString(CallPromptCopy::kicker(name)) },
        { QStringLiteral("title"), QString::fromStdString(CallPromptCopy::title(appName)) },
        { QStringLiteral("subtitle"), QString::fromStdString(CallPromptCopy::subtitle(name)) },
        { QStringLiteral("dontAsk"), QString::fromStdString(CallPromptCopy::dontAsk(appName)) },
    };
    show.actions = {
        { QStringLiteral("onRecord"), callbackOf(self, &CallPromptPanel::onRecord) },
        { QStringLiteral("onNotNow"), callbackOf(self, &CallPromptPanel::onNotNow) },
        { QStringLiteral("onDontAsk"), callbackOf(self, &CallPromptPanel::onDontAsk) },
    };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    show.onTimeout = callbackOf(self, &CallPromptPanel::onNotNow);
    balloon_->show(std::move(show));
}

} // namespace CorvelleUI
