#include "CorvelleUI/Panels/ShareCardPanels.h"

#include "CorvelleUI/Panels/ShareCardCopy.h"

namespace CorvelleUI {

ShareOfferCardPanel::ShareOfferCardPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void ShareOfferCardPanel::show(const std::string& label, std::function<void()> share, const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("ShareOfferCardView");
    show.properties = {
        { QStringLiteral("label"), QString::fromStdString(label) },
        { QStringLiteral("accessibleName"), QString::fromStdString(ShareCardCopy::offerAccessibleName(label)) },
    };
    show.actions = {
        { QStringLiteral("onShare"), std::move(share) },
        { QStringLiteral("onNotNow"), nullptr },
    };
    show.anchor = anchor;
    balloon_->show(std::move(show));
}

void ShareOfferCardPanel::close()
{
    balloon_->dismiss();
}

SharedUndoCardPanel::SharedUndoCardPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void SharedUndoCardPanel::show(const std::string& label, std::function<void()> undo, const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("SharedUndoCardView");
    show.properties = {
        { QStringLiteral("label"), QString::fromStdString(label) },
        { QStringLiteral("shownLabel"), QString::fromStdString(ShareCardCopy::sharedShownLabel(label)) },
    };
    show.actions = { { QStringLiteral("onUndo"), std::move(undo) } };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

void SharedUndoCardPanel::dismiss()
{
    balloon_->dismiss();
}

UndoFailedPinPanel::UndoFailedPinPanel(BalloonPanel::Services services)
    : balloon_(BalloonPanel::create(std::move(services)))
{
}

void UndoFailedPinPanel::show(const std::string& text, const BalloonAnchor& anchor)
{
    BalloonPanel::Show show;
    show.view = QStringLiteral("UndoFailedPinView");
    show.properties = { { QStringLiteral("text"), QString::fromStdString(text) } };
    show.actions = { { QStringLiteral("onTap"), nullptr } };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    balloon_->show(std::move(show));
}

void UndoFailedPinPanel::dismiss()
{
    balloon_->dismiss();
}

} // namespace CorvelleUI
