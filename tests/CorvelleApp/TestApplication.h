#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QApplication>

#include "Platform/DesktopTestTools.h"

namespace CorvelleAppTests {

// The application object of one test, on the platform plugin `platform` ("xcb" on the private
// desktop, "offscreen" without one), and the event loop run by hand.
class TestApplication {
public:
    explicit TestApplication(const char* platform)
    {
        ::setenv("QT_QPA_PLATFORM", platform, 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    ~TestApplication()
    {
        pump();
        application_.reset();
    }
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    // Runs the event loop, deferred deletions included, for at least `duration`.
    static void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (std::chrono::steady_clock::now() < until);
    }
    // Runs it until `condition` holds, for 10 s at most.
    static bool pumpUntil(const std::function<bool()>& condition)
    {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), [] { pump(); });
    }

private:
    int argc_ = 1;
    char name_[16] = "corvelle-test";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
};

} // namespace CorvelleAppTests
