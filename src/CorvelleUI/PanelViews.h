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
    // The view's component, compiled once on the engine's loader thread: asked for, it may still
    // be loading, and a Loader given it makes the item once it is ready, the UI thread never
    // waiting for it. Null with the errors logged when it does not load. A view is asked for one
    // way only: `component` gives null while the loader thread compiles it.
    QQmlComponent* compiling(const QString& view, const QString& area = QStringLiteral("Panels"));

private:
    QQmlComponent* made(const QString& view, const QString& area, bool offThread);

    std::unique_ptr<QQmlEngine> engine_;
    std::map<QString, std::unique_ptr<QQmlComponent>> components_;
};

} // namespace CorvelleUI
