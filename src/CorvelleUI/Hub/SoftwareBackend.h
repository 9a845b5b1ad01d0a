#pragma once

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>

namespace CorvelleUI {

// Whether Qt Quick's software backend draws this process's windows, asked for before the first
// window or already in use. (The graphics interface Qt reports names the OpenGL-based default
// until the scene graph starts, whatever backend was asked for.) Asking makes no OpenGL context.
inline bool drawsWithSoftwareBackend()
{
    return QQuickWindow::sceneGraphBackend() == QStringLiteral("software")
        || QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
}

} // namespace CorvelleUI
