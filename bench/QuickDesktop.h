#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QRect>
#include <QSurfaceFormat>
#include <QTimer>

#include "FrameFigures.h"
#include "PrivateServices.h"

// The private desktop of the window benchmarks (Xvfb and openbox through the test-services
// script), with Qt Quick on OpenGL through Mesa's llvmpipe; stopped when it goes.
struct QuickDesktop {
    std::string folder;
    QuickDesktop()
    {
        folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QSG_RHI_BACKEND", "opengl", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    ~QuickDesktop() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
    QuickDesktop(const QuickDesktop&) = delete;
    QuickDesktop& operator=(const QuickDesktop&) = delete;
};

// Runs the event loop until `done` holds (at most 5 s); whether it does.
template <class Done> bool pumpUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

// Runs the event loop for `ms` milliseconds, deferred deletions included.
inline void pumpFor(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs `change` and waits until `done` holds, then for the frame that draws it; whether it came.
// The flag lives on the heap: with the threaded render loop the signal comes from the render
// thread, and a swap queued just before the disconnect is still delivered after this returns.
template <class Change, class Done> bool frameAfter(QQuickWindow& view, Change&& change, Done&& done)
{
    const auto swapped = std::make_shared<bool>(false);
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [swapped] { *swapped = true; });
    change();
    const bool ready = pumpUntil(done);
    *swapped = false;
    view.update();
    const bool drawn = ready && pumpUntil([&] { return *swapped; });
    QObject::disconnect(connection);
    return drawn;
}

// The share of one core, in percent, that the process uses while its event loop sleeps and
// wakes as it would for `ms` milliseconds, with whatever is open left alone (a real event loop:
// `pumpFor` spins).
inline double coreShareWhileIdle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double cpuBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (processCpuSeconds() - cpuBefore) / wall;
}

// The floor of a panel window: an empty Qt Quick window of the panels' own kind, a frameless
// tool window above the others that never takes the focus, translucent with an alpha channel,
// on the same scene graph backend; not yet shown.
inline std::unique_ptr<QQuickWindow> emptyPanelKindWindow(const QRect& geometry)
{
    auto window = std::make_unique<QQuickWindow>();
    window->setColor(Qt::transparent);
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setGeometry(geometry);
    return window;
}
