#include "CorvelleUI/QuickWindowWarmUp.h"

#include <chrono>

#include <QQuickWindow>

#include "CorvelleUI/PanelViews.h"

namespace CorvelleUI {

void warmFirstQuickWindow(const std::shared_ptr<PanelViews>& views, std::function<void(double ms)> done)
{
    const auto start = std::chrono::steady_clock::now();
    if (views) {
        views->compiling(QStringLiteral("GuardianBalloonView"));
    }
    auto* window = new QQuickWindow();
    window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
        | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    window->setColor(Qt::transparent);
    window->setGeometry(0, 0, 1, 1);
    // The render thread swaps; the window is let go on the UI thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, start, done = std::move(done), finished = std::make_shared<bool>(false)] {
            if (*finished) {
                return;
            }
            *finished = true;
            window->hide();
            window->deleteLater();
            if (done) {
                done(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        },
        Qt::QueuedConnection);
    window->show();
}

} // namespace CorvelleUI
