#include "CorvelleUI/Panels/AskOfferChipPanel.h"

#include "CorvelleUI/PanelCallbacks.h"

namespace CorvelleUI {

std::shared_ptr<AskOfferChipPanel> AskOfferChipPanel::create(BalloonPanel::Services services)
{
    return std::shared_ptr<AskOfferChipPanel>(new AskOfferChipPanel(std::move(services)));
}

AskOfferChipPanel::AskOfferChipPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void AskOfferChipPanel::show(const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("AskOfferChipView");
    show.actions = { { QStringLiteral("onTap"), callbackOf(shared_from_this(), &AskOfferChipPanel::onTap) } };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

void AskOfferChipPanel::dismiss()
{
    balloon_->dismiss();
}

NotesHintPanel::NotesHintPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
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

void NotesHintPanel::dismiss()
{
    balloon_->dismiss();
}

} // namespace CorvelleUI
