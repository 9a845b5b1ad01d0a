#include "CorvelleUI/Panels/CallNotepadPanel.h"

#include <algorithm>

#include "CharacterKit/GhostDesktop.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"

namespace CorvelleUI {

namespace {

bool intersects(const CharacterKit::Rect& a, const CharacterKit::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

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

CharacterKit::Rect CallNotepadPanel::frame(
    const std::optional<CharacterKit::Rect>& anchor, const CharacterKit::ScreenList* screens)
{
    const auto main = screens ? screens->mainScreen() : std::nullopt;
    if (!anchor) {
        const CharacterKit::Rect f = main ? main->frame : CharacterKit::Rect();
        return { f.midX() - width / 2, f.midY() - height / 2, width, height };
    }
    const CharacterKit::Rect a = *anchor;
    std::optional<CharacterKit::Screen> screen;
    if (screens) {
        for (const auto& candidate : screens->screens()) {
            if (intersects(candidate.frame, a)) {
                screen = candidate;
                break;
            }
        }
    }
    if (!screen) {
        screen = main;
    }
    if (!screen) {
        return { a.maxX() + 12, a.midY() - height / 2, width, height };
    }
    const CharacterKit::Rect f = screen->frame;
    const CharacterKit::Rect v = screen->visibleFrame;
    double x = f.midX() >= a.midX() ? a.maxX() + 12 : a.minX() - width - 12;
    x = std::min(std::max(x, f.minX() + 8), f.maxX() - width - 8);
    double y = a.midY() - height / 2;
    y = std::min(std::max(y, v.minY() + 8), v.maxY() - height - 8);
    return { x, y, width, height };
}

void CallNotepadPanel::show(const std::optional<CharacterKit::Rect>& anchor)
{
    present(anchor);
}

void CallNotepadPanel::present(const std::optional<CharacterKit::Rect>& anchor)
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
    const CharacterKit::Rect opening = frame(anchor, services_.screens.get());
    host->show(std::move(content), [host, opening](const CharacterKit::Size&) {
        if (const auto current = host->frame()) {
            return current->origin;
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
