#include "CorvelleUI/PanelViews.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "Support/Log.h"

namespace CorvelleUI {
namespace {

void logFailure(const QString& view, const QQmlComponent& component)
{
    Support::Log::error(
        "Corvelle panels: view={} does not load: {}", view.toStdString(), component.errorString().toStdString());
}

} // namespace

PanelViews::PanelViews() = default;

PanelViews::~PanelViews()
{
    components_.clear();
    engine_.reset();
}

QQmlEngine& PanelViews::engine()
{
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        // The static module's qmldir is at qrc:/CorvelleUI/.
        engine_->addImportPath(QStringLiteral("qrc:/"));
    }
    return *engine_;
}

QQmlComponent* PanelViews::made(const QString& view, const QString& area, bool offThread)
{
    const QString path = QStringLiteral("qrc:/CorvelleUI/%1/%2.qml").arg(area, view);
    auto found = components_.find(path);
    if (found == components_.end()) {
        auto component = std::make_unique<QQmlComponent>(
            &engine(), QUrl(path), offThread ? QQmlComponent::Asynchronous : QQmlComponent::PreferSynchronous);
        // One compiled on the loader thread fails, if it does, later.
        QObject::connect(component.get(), &QQmlComponent::statusChanged, component.get(),
            [component = component.get(), view](QQmlComponent::Status status) {
                if (status == QQmlComponent::Error) {
                    logFailure(view, *component);
                }
            });
        if (component->isError()) {
            logFailure(view, *component);
        }
        found = components_.emplace(path, std::move(component)).first;
    }
    return found->second->isError() ? nullptr : found->second.get();
}

QQmlComponent* PanelViews::component(const QString& view, const QString& area)
{
    QQmlComponent* found = made(view, area, false);
    return found != nullptr && found->isReady() ? found : nullptr;
}

QQmlComponent* PanelViews::compiling(const QString& view, const QString& area)
{
    return made(view, area, true);
}

} // namespace CorvelleUI
