// The program's Qt Quick half: compiled into the views library (libcorvelle-views.so), which the
// program loads at its first use, and linked into the suites. Everything here may use Qt Quick
// and QML; nothing on the program's side of QuickViews may.
#include <QtQml/qqmlextensionplugin.h>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/QuickHandoffConfirmation.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "CorvelleUI/QuickWindowWarmUp.h"

// The static QML module of the panels' views, registered with every QML engine of the program.
Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace CorvelleApp {
namespace {

class LinkedQuickViews final : public QuickViews {
public:
    void drawInSoftware() override { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    std::shared_ptr<CorvelleUI::PanelViews> makePanelViews() override
    {
        return std::make_shared<CorvelleUI::PanelViews>();
    }
    std::shared_ptr<CorvelleUI::PanelHost> makePanelHost(
        std::shared_ptr<CorvelleUI::PanelViews> views, const CorvelleUI::PanelWindowSystem& system) override
    {
        return std::make_shared<CorvelleUI::QuickPanelHost>(std::move(views), system,
            CorvelleUI::QuickPanelHost::floatingLevel, CorvelleUI::QuickPanelHost::Compilation::offThread);
    }
    void warmFirstQuickWindow(
        const std::shared_ptr<CorvelleUI::PanelViews>& views, std::function<void(double ms)> done) override
    {
        CorvelleUI::warmFirstQuickWindow(views, std::move(done));
    }
    LiveCallWindowFactory liveCallWindows(const QuickPanelWindows& windows) override
    {
        return windows.liveCallWindows();
    }
    std::function<std::shared_ptr<ZibboOverlayWindow>(const CharacterKit::Rect&)> overlayWindows(
        const QuickPanelWindows& windows) override
    {
        return windows.overlayWindows();
    }
    std::shared_ptr<CorvelleUI::ZibboChatModel> makeAssistantModel(
        CorvelleUI::ZibboViewModel::DraftActions actions, CorvelleUI::ZibboViewModel::Services services) override
    {
        return std::make_shared<CorvelleUI::ZibboViewModel>(std::move(actions), std::move(services));
    }
    QQmlComponent* assistantOverlayView(const std::shared_ptr<CorvelleUI::PanelViews>& views) override
    {
        return views ? views->compiling(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant")) : nullptr;
    }
    QQmlComponent* liveCallPanelView(const std::shared_ptr<CorvelleUI::PanelViews>& views) override
    {
        return views ? views->compiling(QStringLiteral("LiveCallPanelView"), QStringLiteral("Calls")) : nullptr;
    }
    std::shared_ptr<HandoffConfirmation> makeHandoffConfirmation() override
    {
        return std::make_shared<QuickHandoffConfirmation>();
    }
    std::shared_ptr<HubPresentedWindow> makeHubWindow(HubArea& area) override { return area.makeWindow(); }
};

} // namespace
} // namespace CorvelleApp

extern "C" __attribute__((visibility("default"))) CorvelleApp::QuickViews* corvelle_quick_views()
{
    static CorvelleApp::LinkedQuickViews views;
    return &views;
}
