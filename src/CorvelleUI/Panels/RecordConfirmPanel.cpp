#include "CorvelleUI/Panels/RecordConfirmPanel.h"

namespace CorvelleUI {

std::function<void()> RecordConfirmPanel::afterDismissal(std::function<void()> RecordConfirmPanel::*field)
{
    std::weak_ptr<RecordConfirmPanel> weak = weak_from_this();
    return [weak, field] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->showingKind_.reset();
        if (const std::function<void()> callback = (*self).*field) {
            callback();
        }
    };
}

void RecordConfirmPanel::show(
    RecordConfirmKind kind, const std::optional<std::string>& appName, const BalloonAnchor& anchor)
{
    dismiss();
    showingKind_ = kind;
    const RecordConfirmCopy::Texts texts = RecordConfirmCopy::texts(kind, appName, ghostName ? ghostName() : "");
    BalloonPanel::Show show;
    show.view = QStringLiteral("RecordConfirmView");
    show.properties = {
        { QStringLiteral("kind"), QString::fromStdString(toString(kind)) },
        { QStringLiteral("caption"), QString::fromStdString(texts.caption) },
        { QStringLiteral("title"), QString::fromStdString(texts.title) },
        { QStringLiteral("body"), QString::fromStdString(texts.body) },
        { QStringLiteral("primaryText"), QString::fromStdString(texts.primary) },
        { QStringLiteral("primaryName"), QString::fromStdString(texts.primaryAccessibleName) },
        { QStringLiteral("secondaryText"), QString::fromStdString(texts.secondary) },
        { QStringLiteral("secondaryName"), QString::fromStdString(texts.secondaryAccessibleName) },
    };
    show.actions = {
        { QStringLiteral("onPrimary"), afterDismissal(&RecordConfirmPanel::onPrimary) },
        { QStringLiteral("onSecondary"), afterDismissal(&RecordConfirmPanel::onSecondary) },
    };
    show.anchor = anchor;
    show.timeout = timeoutSeconds;
    show.onTimeout = afterDismissal(&RecordConfirmPanel::onSecondary);
    balloon_->show(std::move(show));
}

void RecordConfirmPanel::dismiss()
{
    balloon_->dismiss();
    showingKind_.reset();
}

std::optional<RecordConfirmKind> RecordConfirmPanel::showingKind() const
{
    // A host that closed the balloon by itself leaves no kind behind.
    return balloon_->isShowing() ? showingKind_ : std::nullopt;
}

} // namespace CorvelleUI
