#include "CorvelleUI/Panels/ShareCardPanels.h"

#include "CorvelleUI/Panels/ShareCardCopy.h"

namespace CorvelleUI {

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

} // namespace CorvelleUI
