#pragma once

#include <functional>
#include <memory>

#include "CorvelleApp/AreaPort.h"
#include "CorvelleApp/Calls/CallsArea.h"
#include "DictationCore/GlobalHotkey.h"

class QObject;

namespace CorvelleApp {

class AssistantArea;

// What the other areas use of the assistant: its overlay and in-call chat for the calls, its
// chord for the signed-in surfaces and the settings, the talk menu's request for the ghost menu.
// Before the assistant exists each call does nothing.
class AssistantPort final : public AreaPort<AssistantArea> {
public:
    // The calls' hooks into the assistant's overlay, each through `port`.
    static CallsArea::Dependencies::Assistant forCalls(const std::shared_ptr<AssistantPort>& port);
    void toggleOverlay() const;
    void openOverlay() const;
    void refreshAssistantViews() const;
    void endOverlayPerch() const;
    void answerOpenQuestion(const std::function<void()>& openAskTab) const;
    // The Ask tab's view model of a live call; null before the assistant exists.
    std::shared_ptr<QObject> askModel() const;
    void talkToZibbo(CallRoad::SurfaceRequest request) const;
    // Whether the chosen chord was refused by another client; false before the assistant exists.
    bool registerHotkeyRefused() const;
    void unregisterHotkey() const;
    bool applyZibboChord(DictationCore::ZibboChord chord) const;
};

} // namespace CorvelleApp
