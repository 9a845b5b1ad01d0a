// The hub's window, made in the program's Qt Quick half (the views library).
#include "CorvelleApp/Hub/AppIconImageProvider.h"
#include "CorvelleApp/Hub/HubArea.h"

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
    QQmlEngine::setObjectOwnership(shell_.get(), QQmlEngine::CppOwnership);
    const QVariantMap properties {
        { QStringLiteral("account"), QVariant::fromValue(account) },
        { QStringLiteral("shellModel"), QVariant::fromValue(static_cast<QObject*>(shell_.get())) },
        { QStringLiteral("onboarding"), QVariant::fromValue(static_cast<QObject*>(nullptr)) },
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
