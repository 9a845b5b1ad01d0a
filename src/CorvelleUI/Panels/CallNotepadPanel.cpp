#include "CorvelleUI/Panels/CallNotepadPanel.h"

#include <algorithm>

#include "CorvelleUI/BalloonPlacement.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleUI {

std::shared_ptr<CallNotepadPanel> CallNotepadPanel::create(Services services)
{
    return std::shared_ptr<CallNotepadPanel>(new CallNotepadPanel(std::move(services)));
}

CallNotepadPanel::CallNotepadPanel(Services services)
    : services_(std::move(services))
{
}

bool CallNotepadPanel::isShown() const
{
    return services_.host && services_.host->isShown();
}

Support::Rect CallNotepadPanel::frame(const std::optional<Support::Rect>& anchor, const Support::ScreenList* screens)
{
    return BalloonPlacement::panelBesideGhost(
        { width, height }, anchor, screens, BalloonPlacement::CentreIn::wholeFrame);
}

void CallNotepadPanel::show(const std::optional<Support::Rect>& anchor)
{
    present(anchor);
}

void CallNotepadPanel::present(const std::optional<Support::Rect>& anchor)
{
    const std::weak_ptr<CallNotepadPanel> weak = weak_from_this();
    model_ = std::make_shared<NotepadNoteModel>(
        [weak] {
            const auto self = weak.lock();
            return self ? self->text_ : std::string();
        },
        [weak](std::string text) {
            if (const auto self = weak.lock()) {
                self->edit(std::move(text));
            }
        });
    PanelContent content;
    content.view = QStringLiteral("CallNotepadView");
    content.model = model_;
    content.actions.emplace(QStringLiteral("onClose"), [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->onCloseDuringRecording) {
            self->onCloseDuringRecording();
        }
        self->close();
    });
    // An open panel stays where the user left it; a new one opens beside the anchor.
    const auto host = services_.host;
    const Support::Rect opening = frame(anchor, services_.screens.get());
    // The host keeps its placement: a weak reference, so that the two never keep each other.
    host->show(std::move(content), [weakHost = std::weak_ptr(host), opening](const Support::Size&) {
        if (const auto shown = weakHost.lock()) {
            if (const auto current = shown->frame()) {
                return current->origin;
            }
        }
        return opening.origin;
    });
}

void CallNotepadPanel::setText(std::string text)
{
    text_ = std::move(text);
    cancelPendingSave();
    if (model_) {
        model_->ownerChanged();
    }
}

void CallNotepadPanel::edit(std::string text)
{
    text_ = std::move(text);
    cancelPendingSave();
    if (!services_.timers) {
        return;
    }
    const std::weak_ptr<CallNotepadPanel> weak = weak_from_this();
    debounce_ = services_.timers->schedule(saveDelaySeconds, [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->debounce_.reset();
        if (self->onSave) {
            self->onSave(self->text_);
        }
    });
}

void CallNotepadPanel::cancelPendingSave()
{
    if (debounce_) {
        debounce_->invalidate();
        debounce_.reset();
    }
}

void CallNotepadPanel::flushSave()
{
    cancelPendingSave();
    if (onSave) {
        onSave(text_);
    }
}

void CallNotepadPanel::close()
{
    if (!isShown()) {
        return;
    }
    services_.host->close();
    closed();
}

void CallNotepadPanel::closed()
{
    model_.reset();
    flushSave();
}

} // namespace CorvelleUI
