// The hub's window, made in the program's Qt Quick half (the views library).
#include "CorvelleApp/Hub/AppIconImageProvider.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleUI/Hub/SoftwareBackend.h"
#include "CorvelleUI/Hub/SoftwareRasterizer.h"
#include "CorvelleUI/Missions/RecapSharing.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "Support/Log.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace CorvelleApp {

namespace {

// The OpenGL renderer the hub's window will draw with, read once from a context of the same
// display; empty when no context can be made.
std::string openGLRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name != nullptr ? name : "";
    context.doneCurrent();
    return renderer;
}

// Whether the hub's window is drawn on the processor: Qt Quick's software backend, or OpenGL
// through a software rasterizer. Asked once per run.
bool drawsInSoftware()
{
    static const bool software = [] {
        if (CorvelleUI::drawsWithSoftwareBackend()) {
            Support::Log::info("Corvelle hub: drawn in software (Qt Quick's software backend), the backdrop rests");
            return true;
        }
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
            return false;
        }
        const auto renderer = openGLRenderer();
        if (!CorvelleUI::isSoftwareRasterizer(renderer)) {
            return false;
        }
        Support::Log::info("Corvelle hub: drawn in software ({}), the backdrop rests", renderer);
        return true;
    }();
    return software;
}

} // namespace

std::shared_ptr<HubPresentedWindow> HubArea::makeWindow()
{
    auto made = std::make_unique<QQmlEngine>();
    QQmlEngine* engine = made.get();
    engine_ = std::move(made);
    // The weekly recap's "Save to Downloads" writes and shows its file off the UI thread.
    CorvelleUI::RecapSharing::setWork(dependencies_.executor, dependencies_.mainQueue);
    // The static module's qmldir is at qrc:/CorvelleUI/.
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QStringLiteral("appicon"),
        new AppIconImageProvider(
            []() -> const Platform::DesktopEntries& { return Platform::DesktopEntries::shared(); }));
    QObject* account = dependencies_.account ? dependencies_.account() : nullptr;
    if (account != nullptr) {
        QQmlEngine::setObjectOwnership(account, QQmlEngine::CppOwnership);
    }
    QObject* updateAvailable = dependencies_.updateAvailable ? dependencies_.updateAvailable() : nullptr;
    QObject* channels = dependencies_.channels ? dependencies_.channels() : nullptr;
    // Home's statistics, which the shell observes and the pages read.
    QObject* homeViewModel = manager_ && manager_->home() ? manager_->home().get() : nullptr;
    // The room, whose page the registry hands to QML.
    QObject* room = dependencies_.room ? static_cast<QObject*>(dependencies_.room().get()) : nullptr;
    QObject* libraryViewModel = manager_ && manager_->library() ? manager_->library().get() : nullptr;
    QObject* notepadViewModel = manager_ && manager_->notepad() ? manager_->notepad().get() : nullptr;
    QObject* onboarding = dependencies_.onboarding ? dependencies_.onboarding() : nullptr;
    for (QObject* object :
        { static_cast<QObject*>(shell_.get()), static_cast<QObject*>(pages_.get()), static_cast<QObject*>(links_.get()),
            updateAvailable, channels, homeViewModel, room, libraryViewModel, notepadViewModel, onboarding }) {
        if (object != nullptr) {
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
    }
    const QVariantMap properties {
        { QStringLiteral("account"), QVariant::fromValue(account) },
        { QStringLiteral("shellModel"), QVariant::fromValue(static_cast<QObject*>(shell_.get())) },
        { QStringLiteral("onboarding"), QVariant::fromValue(onboarding) },
        { QStringLiteral("pages"), QVariant::fromValue(static_cast<QObject*>(pages_.get())) },
        { QStringLiteral("links"), QVariant::fromValue(static_cast<QObject*>(links_.get())) },
        { QStringLiteral("updateAvailable"), QVariant::fromValue(updateAvailable) },
        { QStringLiteral("channels"), QVariant::fromValue(channels) },
        { QStringLiteral("homeViewModel"), QVariant::fromValue(homeViewModel) },
        { QStringLiteral("ghostName"),
            QString::fromStdString(dependencies_.ghostName ? dependencies_.ghostName() : std::string("Zib")) },
        { QStringLiteral("systemReduceMotion"),
            dependencies_.systemReduceMotion ? dependencies_.systemReduceMotion() : false },
        { QStringLiteral("drawsInSoftware"), drawsInSoftware() },
    };
    window_ = std::make_shared<QtHubWindow>(engine, dependencies_.rootView, properties, dependencies_.desktop);
    // The shell and the gate, made by the root view as the sign-in state asks; their parent
    // is the engine, which outlives the window's items. Each window's engine is new, so their
    // QML (the shell's is every page's) is compiled at each first open: on the engine's loader
    // thread, the root view's loaders making the items once it is done. Loaded synchronously,
    // the UI thread waited seconds for that thread on a busy machine, its event loop stopped.
    // They are asked for once the root view is made, which the window loads synchronously and
    // would otherwise wait behind them on the loader thread.
    if (QQuickItem* root = window_->view().rootObject()) {
        for (const auto& [property, url] : { std::pair { "shell", "qrc:/CorvelleUI/Hub/HubShellView.qml" },
                 std::pair { "gate", "qrc:/CorvelleUI/Hub/SignInGateView.qml" },
                 std::pair { "onboardingView", "qrc:/CorvelleUI/Onboarding/OnboardingView.qml" } }) {
            auto* component
                = new QQmlComponent(engine, QUrl(QString::fromUtf8(url)), QQmlComponent::Asynchronous, engine);
            root->setProperty(property, QVariant::fromValue(component));
        }
    }
    showGhostName_ = [view = &window_->view()](const std::string& name) {
        if (QQuickItem* root = view->rootObject()) {
            root->setProperty("ghostName", QString::fromStdString(name));
        }
    };
    if (dependencies_.attachKeys) {
        QWindow& view = window_->view();
        // Ctrl+W is the user's close: the hub hides.
        dependencies_.attachKeys(view, [&view] { view.close(); });
    }
    return window_;
}

} // namespace CorvelleApp
