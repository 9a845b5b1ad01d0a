#pragma once

#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>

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
