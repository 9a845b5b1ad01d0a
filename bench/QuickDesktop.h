#pragma once

#include <atomic>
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

// The first frame that drew a state: whether it came, and when it swapped.
struct FrameShown {
    bool drawn = false;
    std::chrono::steady_clock::time_point swappedAt;
    explicit operator bool() const { return drawn; }
};

// Runs `change` and waits for the first frame that draws the state `done` tells; whether it came
// and when it swapped. `done` is asked on the UI thread as each frame begins, before its items
// are polished and handed to the render thread, and while the event loop waits between frames:
// a frame that began before the state held is not counted, whenever its swap arrives. The swap's
// own time is the figure: with the threaded render loop the UI thread stays blocked for as long
// as a window's exposing frames render (a new window has two), so it sees a state reached before
// such a frame only once they have all gone, and `frameAfter` then waits for one frame more.
template <class Change, class Done> FrameShown frameShowing(QQuickWindow& view, Change&& change, Done&& done)
{
    // 0: waiting for the state; 1: it held as a frame began; 2: that frame synchronized;
    // 3: it swapped at `swappedAt`. The last two steps come from the render thread.
    struct Progress {
        std::atomic<int> stage { 0 };
        std::atomic<std::chrono::steady_clock::rep> swappedAt { 0 };
    };
    const auto progress = std::make_shared<Progress>();
    const auto began = QObject::connect(
        &view, &QQuickWindow::afterAnimating, &view,
        [progress, &done] {
            if (progress->stage.load() == 0 && done())
                progress->stage.store(1);
        },
        Qt::DirectConnection);
    const auto synchronized = QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [progress] {
            int held = 1;
            progress->stage.compare_exchange_strong(held, 2);
        },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [progress] {
            if (progress->stage.load() != 2)
                return;
            progress->swappedAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
            progress->stage.store(3);
        },
        Qt::DirectConnection);
    change();
    const bool drawn = pumpUntil([&] {
        if (progress->stage.load() == 0 && done())
            view.update();
        return progress->stage.load() == 3;
    });
    QObject::disconnect(began);
    QObject::disconnect(synchronized);
    QObject::disconnect(swapped);
    return { drawn,
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(progress->swappedAt.load())) };
}

// An iteration's time in spans that each end with the swap of the frame that showed their change.
class FrameSpans {
public:
    // Starts the next span now.
    void begin() { begun_ = std::chrono::steady_clock::now(); }
    // Ends the span begun last at the frame `shown`; whether it drew.
    bool end(const FrameShown& shown)
    {
        if (shown)
            total_ += shown.swappedAt - begun_;
        return shown.drawn;
    }
    double seconds() const { return std::chrono::duration<double>(total_).count(); }

private:
    std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration total_ {};
};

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
