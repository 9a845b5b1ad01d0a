#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "CorvelleApp/Overlays/LiveCallWindows.h"
#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/PanelWindowSystem.h"

class QQmlComponent;

namespace CorvelleUI {
class PanelHost;
class PanelViews;
} // namespace CorvelleUI

namespace CorvelleApp {

class HandoffConfirmation;
class HubArea;
class HubPresentedWindow;

// The program's Qt Quick half: the panels' hosts and their QML engine, the floating overlays'
// windows, the hub's window and the sign-in hand-off's question. The program loads it from its
// own library (`viewsLibraryName`, beside the executable or under <prefix>/lib/corvelle) at its
// first use, so that Qt Quick and QML are not among the libraries loaded before the launch; the
// suites and benchmarks have it linked in. UI thread only.
class QuickViews {
public:
    virtual ~QuickViews() = default;

    // Every window of this half drawn by Qt Quick's software backend; called before its first
    // window is made.
    virtual void drawInSoftware() = 0;

    // The panels' QML engine, made at its first use.
    virtual std::shared_ptr<CorvelleUI::PanelViews> makePanelViews() = 0;
    // A floating panel's host, whose views compile on the engine's loader thread
    // (CorvelleUI::QuickPanelHost::Compilation::offThread).
    virtual std::shared_ptr<CorvelleUI::PanelHost> makePanelHost(
        std::shared_ptr<CorvelleUI::PanelViews> views, const CorvelleUI::PanelWindowSystem& system)
        = 0;
    // See CorvelleUI::warmFirstQuickWindow.
    virtual void warmFirstQuickWindow(
        const std::shared_ptr<CorvelleUI::PanelViews>& views, std::function<void(double ms)> done)
        = 0;
    virtual LiveCallWindowFactory liveCallWindows(const QuickPanelWindows& windows) = 0;
    virtual std::function<std::shared_ptr<ZibboOverlayWindow>(const CharacterKit::Rect&)> overlayWindows(
        const QuickPanelWindows& windows)
        = 0;
    // An assistant view model over the application's services (CorvelleUI::ZibboViewModel).
    virtual std::shared_ptr<CorvelleUI::ZibboChatModel> makeAssistantModel(
        CorvelleUI::ZibboViewModel::DraftActions actions, CorvelleUI::ZibboViewModel::Services services)
        = 0;
    // The assistant overlay's view, compiled once on the panels' loader thread: it may still be
    // loading when given (CorvelleUI::PanelViews::compiling).
    virtual QQmlComponent* assistantOverlayView(const std::shared_ptr<CorvelleUI::PanelViews>& views) = 0;
    // The live-call panel's view, likewise.
    virtual QQmlComponent* liveCallPanelView(const std::shared_ptr<CorvelleUI::PanelViews>& views) = 0;
    virtual std::shared_ptr<HandoffConfirmation> makeHandoffConfirmation() = 0;
    // The hub's window with its QML engine, for `area` (HubArea::makeWindow).
    virtual std::shared_ptr<HubPresentedWindow> makeHubWindow(HubArea& area) = 0;
};

// One owner's panels' QML engine, made through the Qt Quick half at its first use and shared by
// the owner's hosts. UI thread.
class LazyPanelViews {
public:
    const std::shared_ptr<CorvelleUI::PanelViews>& get();
    // Whether `get` has made the engine (a panel of the owner has shown or made a view).
    bool made() const { return views_ != nullptr; }

private:
    std::shared_ptr<CorvelleUI::PanelViews> views_;
};

inline constexpr const char* viewsLibraryName = "libcorvelle-views.so";

// Whether this process has its Qt Quick half: linked in, or a views library where the program
// looks for it (beside the executable, then <prefix>/lib/corvelle). Without one it says so, as
// `quickViews()` would ("… path=libcorvelle-views.so reason=missing").
bool hasQuickViews();

// The Qt Quick half of this process: the linked one, or the library loaded at the first call
// ("Corvelle views: loaded path=… ms=…"). A library that is missing or cannot be loaded leaves
// the program unable to show anything but the ghost: it says why ("Corvelle views: cannot load
// the views library path=… reason=…") and the process ends with status 1, as when its resources
// are missing. UI thread.
QuickViews& quickViews();

// Whether `file` (a path) holds code or data that only the Qt Quick half runs: the views library,
// Qt's Qt Quick and QML libraries and its QML modules' plugins. The ghost and the rest of the
// program run none of it, so its resident pages may go once the hub is let go: a panel shown
// later reads back from the files what it uses.
bool isQuickHalfFile(std::string_view file);

// The Qt Quick half draws in software from its load on (QuickDrawing). UI thread, before the first
// `quickViews()`.
void drawQuickViewsInSoftware();

} // namespace CorvelleApp
