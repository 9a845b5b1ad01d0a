#include "CorvelleApp/Overlays/FloatingOverlays.h"

#include <string>
#include <utility>
#include <vector>

#include "CharacterKit/CharacterController.h"
#include "CorvelleApp/QuickViews.h"
#include "Store/SettingsStore.h"
#include "Support/SerialQueue.h"
#include "Support/Log.h"

namespace CorvelleApp {
namespace {

// The ghost as the assistant overlay uses it.
class CharacterOverlayGhost final : public OverlayGhost {
public:
    explicit CharacterOverlayGhost(std::shared_ptr<CharacterKit::CharacterController> character)
        : character_(std::move(character))
    {
    }
    std::optional<CharacterKit::Rect> panelFrame() const override { return character_->panelFrame(); }
    void beginPerch(const CharacterKit::Rect& panel) override { character_->beginPerch(panel); }
    void perchTargetMoved(const CharacterKit::Rect& panel) override { character_->perchTargetMoved(panel); }
    void endPerch() override { character_->endPerch(); }
    void setChatTyping(bool typing) override { character_->setChatTyping(typing); }
    void render(const AppCore::CharacterState& state) override { character_->render(state); }
    void fire(const AppCore::CharacterTrigger& trigger) override { character_->fire(trigger); }

private:
    std::shared_ptr<CharacterKit::CharacterController> character_;
};

// The overlays' windows, made at launch as factories only: the Qt Quick half gives the real
// factories, with their QML engine, at the first window asked for.
struct LazyOverlayWindows {
    QuickPanelWindows windows;
    LazyPanelViews views;
    std::optional<LiveCallWindowFactory> liveCall;
    std::function<std::shared_ptr<ZibboOverlayWindow>(const CharacterKit::Rect&)> overlay;

    QuickPanelWindows made()
    {
        QuickPanelWindows ready = windows;
        ready.views = views.get();
        return ready;
    }
    const LiveCallWindowFactory& liveCallWindows()
    {
        if (!liveCall) {
            liveCall = quickViews().liveCallWindows(made());
        }
        return *liveCall;
    }
    const std::function<std::shared_ptr<ZibboOverlayWindow>(const CharacterKit::Rect&)>& overlayWindows()
    {
        if (!overlay) {
            overlay = quickViews().overlayWindows(made());
        }
        return overlay;
    }
};

} // namespace

FloatingOverlays::FloatingOverlays(Dependencies dependencies)
    : liveCallView_(std::make_shared<std::function<QQmlComponent*()>>())
    , assistantView_(std::make_shared<std::function<QQmlComponent*()>>())
{
    auto lazy = std::make_shared<LazyOverlayWindows>();
    lazy->windows.system = dependencies.windowSystem.value_or(CorvelleUI::PanelWindowSystem {});
    lazy->windows.liveCallView = [view = liveCallView_] { return *view ? (*view)() : nullptr; };
    lazy->windows.overlayView = [view = assistantView_] { return *view ? (*view)() : nullptr; };
    // The overlay's own view, from the views library, in the panels' engine.
    // The views reach the windows' engine without owning it: the windows hold these functions.
    *assistantView_ = [weak = std::weak_ptr<LazyOverlayWindows>(lazy)]() -> QQmlComponent* {
        const auto windows = weak.lock();
        return windows ? quickViews().assistantOverlayView(windows->views.get()) : nullptr;
    };
    // The live-call panel's view, likewise.
    *liveCallView_ = [weak = std::weak_ptr<LazyOverlayWindows>(lazy)]() -> QQmlComponent* {
        const auto windows = weak.lock();
        return windows ? quickViews().liveCallPanelView(windows->views.get()) : nullptr;
    };
    const LiveCallWindowFactory liveCallWindows {
        [lazy](const CharacterKit::Rect& frame, const CharacterKit::Size& minimum) {
            return lazy->liveCallWindows().makePanel(frame, minimum);
        },
        [lazy](const CharacterKit::Rect& frame) { return lazy->liveCallWindows().makeChip(frame); },
        [lazy] {
            if (const auto& prepare = lazy->liveCallWindows().prepare) {
                prepare();
            }
        },
    };

    liveTranscript_
        = LiveTranscriptOverlay::create({ liveCallWindows, dependencies.screens, dependencies.timers });
    std::weak_ptr<CharacterKit::CharacterController> character = dependencies.character;
    liveTranscript_->barFrame = [character]() -> std::optional<CharacterKit::Rect> {
        auto ghost = character.lock();
        return ghost ? ghost->panelFrame() : std::nullopt;
    };
    liveTranscript_->onExpansionChanged = [character](std::optional<CharacterKit::Rect> rect) {
        if (auto ghost = character.lock()) {
            ghost->setCallPanelRect(rect);
        }
    };
    // The panel's place and size are kept in memory and stored on a queue of their own: the
    // panel reads and writes them on the UI thread without waiting on the database. A store that
    // fails leaves the defaults in place; the panel works on.
    settings_ = std::make_shared<KeptSettings>(std::move(dependencies.settings),
        std::vector<std::string> { "jottle.size.w", "jottle.size.h", "jottle.chip.x", "jottle.chip.y" },
        std::make_shared<Support::SerialQueue>("com.corvelle.overlay-settings"));
    liveTranscript_->readSetting = [settings = settings_](const std::string& key) { return settings->value(key); };
    liveTranscript_->writeSetting
        = [settings = settings_](const std::string& key, const std::string& value) { settings->write(key, value); };

    ZibboOverlayController::Services services;
    services.character = std::make_shared<CharacterOverlayGhost>(dependencies.character);
    services.palette = std::move(dependencies.palette);
    services.openInHub = std::move(dependencies.openInHub);
    services.recordingActive = [character] {
        auto ghost = character.lock();
        return ghost && ghost->callRecordingActive();
    };
    services.now = [] { return Support::Date::now(); };
    services.makeWindow = [lazy](const CharacterKit::Rect& frame) { return lazy->overlayWindows()(frame); };
    services.screens = dependencies.screens;
    services.timers = dependencies.timers;
    assistant_ = ZibboOverlayController::create(std::move(services));
}

FloatingOverlays::~FloatingOverlays() = default;

std::function<void()> FloatingOverlays::waitForSettings() const
{
    return [settings = settings_] { settings->flush(); };
}

} // namespace CorvelleApp
