// The hub's window, made in the program's Qt Quick half (the views library).
#include "CorvelleApp/Hub/AppIconImageProvider.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleUI/Room/RoomViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace CorvelleApp {

std::shared_ptr<HubPresentedWindow> HubArea::makeWindow()
{
    auto made = std::make_unique<QQmlEngine>();
    QQmlEngine* engine = made.get();
    engine_ = std::move(made);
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
    for (QObject* object : { static_cast<QObject*>(shell_.get()), static_cast<QObject*>(pages_.get()),
             static_cast<QObject*>(links_.get()), updateAvailable, channels, homeViewModel, room, libraryViewModel,
             notepadViewModel, onboarding }) {
        if (object != nullptr) {
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
    }
    // The shell and the gate, made by the root view as the sign-in state asks; their parent
    // is the engine, which outlives the window's items.
    auto* shellView = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/HubShellView.qml")), engine);
    auto* gateView = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/SignInGateView.qml")), engine);
    auto* onboardingView
        = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/CorvelleUI/Onboarding/OnboardingView.qml")), engine);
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
        { QStringLiteral("shell"), QVariant::fromValue(shellView) },
        { QStringLiteral("gate"), QVariant::fromValue(gateView) },
        { QStringLiteral("onboardingView"), QVariant::fromValue(onboardingView) },
    };
    window_ = std::make_shared<QtHubWindow>(engine, dependencies_.rootView, properties, dependencies_.desktop);
    if (dependencies_.attachKeys) {
        QWindow& view = window_->view();
        // Ctrl+W is the user's close: the hub hides.
        dependencies_.attachKeys(view, [&view] { view.close(); });
    }
    return window_;
}

} // namespace CorvelleApp
