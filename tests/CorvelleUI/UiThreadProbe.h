#pragma once

// The UI thread's own event loop with a probe timer on it, for tests that show slow work elsewhere
// never holds the loop: the probe is due every few milliseconds and the run reports how late it
// ever came.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "EventLoopQueue.h"
#include "Support/ThreadTimes.h"

namespace CorvelleUITesting {

// A Qt application for the test's lifetime, unless one is running already.
class ProbeApplication {
public:
    ProbeApplication()
    {
        if (QCoreApplication::instance() == nullptr)
            application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[6] = "probe";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QCoreApplication> application_;
};

struct ProbeRun {
    bool finished = false;
    std::chrono::milliseconds elapsed { 0 };
    // The longest time the probe came after it was due, and when that was: the time the UI thread
    // was ready but waited for a processor (a machine busier than it has processors) not counted.
    std::chrono::milliseconds worstLateness { 0 };
    std::chrono::milliseconds worstAt { 0 };
    int ticks = 0;
};

// Turns the event loop until `done()` holds (checked at each probe) or `bound` has passed. The
// probe starts once the loop turns, so the loop's own start-up is not counted against it.
inline ProbeRun runWithProbe(const std::function<bool()>& done, std::chrono::milliseconds period,
    std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    ProbeRun run;
    QElapsedTimer total;
    total.start();
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(static_cast<int>(period.count()));
    qint64 lastTick = 0;
    auto lastWaited = Support::ThreadTimes::ofThisThread().value_or(Support::ThreadTimes {}).waited;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        ++run.ticks;
        const auto waitedSoFar = Support::ThreadTimes::ofThisThread().value_or(Support::ThreadTimes { .waited = lastWaited }).waited;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(waitedSoFar - lastWaited);
        lastWaited = waitedSoFar;
        const auto lateness = std::chrono::milliseconds(now - lastTick - period.count()) - waited;
        if (lateness > run.worstLateness) {
            run.worstLateness = lateness;
            run.worstAt = std::chrono::milliseconds(now);
        }
        lastTick = now;
        if (done()) {
            run.finished = true;
            loop.quit();
        } else if (total.elapsed() >= bound.count()) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        lastWaited = Support::ThreadTimes::ofThisThread().value_or(Support::ThreadTimes { .waited = lastWaited }).waited;
        probe.start();
    });
    loop.exec();
    run.elapsed = std::chrono::milliseconds(total.elapsed());
    return run;
}

} // namespace CorvelleUITesting
