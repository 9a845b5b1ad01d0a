#pragma once

#include <map>
#include <memory>

#include <QString>

class QQmlComponent;
class QQmlEngine;

namespace CorvelleUI {

// The one QML engine of the panels and their compiled views, made on first use (never at
// launch: the process's first Qt Quick window costs tens of megabytes). Shared by every panel
// host. Main thread only.
class PanelViews {
public:
    PanelViews();
    ~PanelViews();
    PanelViews(const PanelViews&) = delete;
    PanelViews& operator=(const PanelViews&) = delete;

    QQmlEngine& engine();
    // The view's component (qrc:/CorvelleUI/<area>/<view>.qml), compiled once; null with the
    // errors logged when it does not load.
    QQmlComponent* component(const QString& view, const QString& area = QStringLiteral("Panels"));

private:
    std::unique_ptr<QQmlEngine> engine_;
    std::map<QString, std::unique_ptr<QQmlComponent>> components_;
};

} // namespace CorvelleUI
