#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QQmlComponent>

#include "CorvelleApp/Overlays/KeptSettings.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleUI/PanelWindowSystem.h"

namespace Support {
class MainThreadTimers;
class ScreenList;
} // namespace Support

namespace CharacterKit {
class CharacterController;
} // namespace CharacterKit

namespace Store {
class SettingsStore;
}

namespace CorvelleApp {

// The call's live panel with its chip and the assistant overlay, made at launch with their
// windows left for their first use. The live panel remembers its size and the chip its place in
// the store's settings and tells the ghost where it is; the overlay perches the ghost, paints
// with the hub's palette and leaves the ghost alone while a call is recorded. The call and
// assistant areas give the views (`setLiveCallView`, `setAssistantView`) and the assistant's
// model. Main thread only.
class FloatingOverlays {
public:
    struct Dependencies {
        std::shared_ptr<CharacterKit::CharacterController> character;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::ScreenList> screens;
        std::optional<CorvelleUI::PanelWindowSystem> windowSystem;
        std::shared_ptr<Store::SettingsStore> settings;
        // The hub's palette now; the day palette until the hub's shell exists.
        std::function<QVariant()> palette;
        std::function<void(std::optional<std::string>)> openInHub;
    };

    explicit FloatingOverlays(Dependencies dependencies);
    ~FloatingOverlays();

    // Waits, on the caller's thread (never the UI thread), until the panel's settings written so
    // far are stored: the quit runs it before the process ends.
    std::function<void()> waitForSettings() const;

    const std::shared_ptr<LiveTranscriptOverlay>& liveTranscript() const { return liveTranscript_; }
    const std::shared_ptr<ZibboOverlayController>& assistant() const { return assistant_; }

    void setLiveCallView(std::function<QQmlComponent*()> view) { *liveCallView_ = std::move(view); }
    void setAssistantView(std::function<QQmlComponent*()> view) { *assistantView_ = std::move(view); }

private:
    std::shared_ptr<KeptSettings> settings_;
    std::shared_ptr<std::function<QQmlComponent*()>> liveCallView_;
    std::shared_ptr<std::function<QQmlComponent*()>> assistantView_;
    std::shared_ptr<LiveTranscriptOverlay> liveTranscript_;
    std::shared_ptr<ZibboOverlayController> assistant_;
};

} // namespace CorvelleApp
