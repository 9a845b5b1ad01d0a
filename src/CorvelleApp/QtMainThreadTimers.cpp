#include "CorvelleApp/QtMainThreadTimers.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

namespace CorvelleApp {

namespace {

class QtOneShotTimer final : public CharacterKit::OneShotTimer {
public:
    QtOneShotTimer(double seconds, std::function<void()> action)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
        QObject::connect(&timer_, &QTimer::timeout, [action = std::move(action)] { action(); });
        timer_.start(static_cast<int>(std::lround(milliseconds)));
    }

    void invalidate() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<CharacterKit::OneShotTimer> QtMainThreadTimers::schedule(double seconds, std::function<void()> action)
{
    return std::make_unique<QtOneShotTimer>(seconds, std::move(action));
}

double QtMainThreadTimers::doubleClickInterval() const
{
    if (QGuiApplication::instance() == nullptr) {
        return 0.5;
    }
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace CorvelleApp
