#include "Platform/QtFrameTicker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace Platform {

namespace {

constexpr double highestRate = 120;
constexpr double rateWithoutScreen = 60;

double seconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

QtFrameTicker::QtFrameTicker(std::function<QScreen*()> screen)
    : screen_(std::move(screen))
    , timer_(std::make_unique<QTimer>())
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(); });
}

QtFrameTicker::~QtFrameTicker() = default;

double QtFrameTicker::framesPerSecond() const
{
    const QScreen* screen = screen_ ? screen_() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    double rate = screen != nullptr ? screen->refreshRate() : 0;
    if (!(rate > 0)) {
        rate = rateWithoutScreen;
    }
    rate = std::min(rate, highestRate);
    if (range_.preferred > 0) {
        rate = std::min(rate, range_.preferred);
    } else if (range_.maximum > 0) {
        rate = std::min(rate, range_.maximum);
    }
    return rate;
}

void QtFrameTicker::start(std::function<void(double)> onTick)
{
    const bool running = onTick_ != nullptr;
    onTick_ = std::make_shared<std::function<void(double)>>(std::move(onTick));
    if (!running) {
        due_ = std::chrono::steady_clock::now();
        arm();
    }
}

void QtFrameTicker::stop()
{
    onTick_.reset();
    timer_->stop();
}

void QtFrameTicker::setPreferredFrameRateRange(const CharacterKit::FrameRateRange& range)
{
    range_ = range;
}

void QtFrameTicker::arm()
{
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond()));
    const auto now = std::chrono::steady_clock::now();
    due_ += period;
    // After a stall (or a slower rate before) the schedule starts again from now rather than
    // catching up with a burst of ticks.
    if (due_ < now) {
        due_ = now + period;
    } else if (due_ > now + period) {
        due_ = now + period;
    }
    const auto wait
        = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now + std::chrono::microseconds(500));
    timer_->start(std::max(wait, std::chrono::milliseconds(0)));
}

void QtFrameTicker::tick()
{
    // Shared, so a callback that stops the ticker keeps itself alive to its end.
    const auto callback = onTick_;
    if (!callback) {
        return;
    }
    (*callback)(seconds(std::chrono::steady_clock::now()));
    if (onTick_) {
        arm();
    }
}

} // namespace Platform
