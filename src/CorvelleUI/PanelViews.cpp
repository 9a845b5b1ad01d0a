#include "CorvelleUI/PanelViews.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "Support/Log.h"

namespace CorvelleUI {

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

QQmlComponent* PanelViews::component(const QString& view, const QString& area)
{
    const QString path = QStringLiteral("qrc:/CorvelleUI/%1/%2.qml").arg(area, view);
    auto found = components_.find(path);
    if (found == components_.end()) {
        auto component = std::make_unique<QQmlComponent>(&engine(), QUrl(path), QQmlComponent::PreferSynchronous);
        if (component->isError()) {
            Support::Log::error("Corvelle panels: view={} does not load: {}", view.toStdString(),
                component->errorString().toStdString());
        }
        found = components_.emplace(path, std::move(component)).first;
    }
    return found->second->isReady() ? found->second.get() : nullptr;
}

} // namespace CorvelleUI
