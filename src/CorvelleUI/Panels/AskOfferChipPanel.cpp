#include "CorvelleUI/Panels/AskOfferChipPanel.h"

#include "CorvelleUI/PanelCallbacks.h"

namespace CorvelleUI {

void AskOfferChipPanel::show(const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("AskOfferChipView");
    show.actions = { { QStringLiteral("onTap"), callbackOf(shared_from_this(), &AskOfferChipPanel::onTap) } };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

void NotesHintPanel::show(const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("NotesHintBalloonView");
    show.actions = { { QStringLiteral("onTap"), nullptr } };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

} // namespace CorvelleUI
