#include "Platform/QtMainThreadTimers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// The timer fires into a shared slot; invalidating empties it, which also lets go of whatever
// the action holds at once rather than at its due time.
class QtOneShotTimer final : public Support::OneShotTimer {
public:
    explicit QtOneShotTimer(std::shared_ptr<std::function<void()>> slot)
        : slot_(std::move(slot))
    {
    }
    ~QtOneShotTimer() override { invalidate(); }
    void invalidate() override { *slot_ = nullptr; }

private:
    std::shared_ptr<std::function<void()>> slot_;
};

} // namespace

std::unique_ptr<Support::OneShotTimer> QtMainThreadTimers::schedule(double seconds, std::function<void()> action)
{
    auto slot = std::make_shared<std::function<void()>>(std::move(action));
    const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000, 0.0, 2.0e9) : 0.0;
    QTimer::singleShot(
        static_cast<int>(std::lround(milliseconds)), Qt::PreciseTimer, QCoreApplication::instance(), [slot] {
            // Taken out first: the action may drop its own handle.
            const auto action = std::exchange(*slot, nullptr);
            if (action) {
                action();
            }
        });
    return std::make_unique<QtOneShotTimer>(std::move(slot));
}

double QtMainThreadTimers::doubleClickInterval() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace Platform
