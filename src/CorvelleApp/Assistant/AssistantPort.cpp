#include "CorvelleApp/Assistant/AssistantPort.h"

#include "CorvelleApp/Assistant/AssistantArea.h"
#include "CorvelleUI/Assistant/ZibboChatModel.h"

namespace CorvelleApp {

CallsArea::Dependencies::Assistant AssistantPort::forCalls(const std::shared_ptr<AssistantPort>& port)
{
    return {
        .toggle = through(port, &AssistantPort::toggleOverlay),
        .open = through(port, &AssistantPort::openOverlay),
        .refresh = through(port, &AssistantPort::refreshAssistantViews),
        .endPerch = through(port, &AssistantPort::endOverlayPerch),
        .answerOpenQuestion = through(port, &AssistantPort::answerOpenQuestion),
    };
}

void AssistantPort::toggleOverlay() const
{
    if (const auto assistant = area()) {
        assistant->toggleOverlay();
    }
}

void AssistantPort::openOverlay() const
{
    if (const auto assistant = area()) {
        assistant->openOverlay();
    }
}

void AssistantPort::refreshAssistantViews() const
{
    if (const auto assistant = area()) {
        assistant->refreshAssistantViews();
    }
}

void AssistantPort::endOverlayPerch() const
{
    if (const auto assistant = area()) {
        assistant->endOverlayPerch();
    }
}

void AssistantPort::answerOpenQuestion(const std::function<void()>& openAskTab) const
{
    if (const auto assistant = area()) {
        assistant->answerOpenQuestion(openAskTab);
    }
}

std::shared_ptr<QObject> AssistantPort::askModel() const
{
    const auto assistant = area();
    return assistant ? std::dynamic_pointer_cast<QObject>(assistant->askModel()) : nullptr;
}

void AssistantPort::talkToZibbo(CallRoad::SurfaceRequest request) const
{
    if (const auto assistant = area()) {
        assistant->talkToZibbo(request);
    }
}

bool AssistantPort::registerHotkeyRefused() const
{
    const auto assistant = area();
    return assistant && assistant->registerHotkey();
}

void AssistantPort::unregisterHotkey() const
{
    if (const auto assistant = area()) {
        assistant->unregisterHotkey();
    }
}

bool AssistantPort::applyZibboChord(DictationCore::ZibboChord chord) const
{
    const auto assistant = area();
    return assistant && assistant->applyZibboChord(chord);
}

} // namespace CorvelleApp
