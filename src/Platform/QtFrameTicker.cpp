#include "Platform/QtFrameTicker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace Platform {

namespace {

constexpr double highestRate = 120;
constexpr double rateWithoutScreen = 60;

double seconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

QtFrameTicker::QtFrameTicker(std::function<QScreen*()> screen, PointerMotionWatch pointerMotion)
    : screen_(std::move(screen))
    , pointerMotion_(std::move(pointerMotion))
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
    restAsked_ = 0;
    resting_ = false;
    pointerWatch_.cancel();
}

void QtFrameTicker::setPreferredFrameRateRange(const CharacterKit::FrameRateRange& range)
{
    range_ = range;
}

bool QtFrameTicker::rest(int frames)
{
    if (!ticking_ || !onTick_ || frames <= 1) {
        return false;
    }
    restAsked_ = frames;
    return true;
}

double QtFrameTicker::wake()
{
    const auto now = std::chrono::steady_clock::now();
    if (resting_) {
        resting_ = false;
        pointerWatch_.cancel();
        // The first frame after now of the schedule the rest skipped over.
        due_ = frameDue_ + period_ * ((now - frameDue_) / period_ + 1);
        startTimer(now);
    }
    return seconds(now);
}

void QtFrameTicker::arm()
{
    period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond()));
    const int frames = std::max(1, std::exchange(restAsked_, 0));
    const auto span = period_ * frames;
    const auto now = std::chrono::steady_clock::now();
    frameDue_ = due_;
    due_ += span;
    // After a stall (or a slower rate before) the schedule starts again from now rather than
    // catching up with a burst of ticks.
    if (due_ < now) {
        due_ = now + period_;
    } else if (due_ > now + span) {
        due_ = now + span;
    }
    resting_ = frames > 1;
    if (resting_ && pointerMotion_) {
        pointerWatch_ = pointerMotion_([this] { wake(); });
    }
    startTimer(now);
}

void QtFrameTicker::startTimer(std::chrono::steady_clock::time_point now)
{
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
    resting_ = false;
    pointerWatch_.cancel();
    ticking_ = true;
    (*callback)(seconds(std::chrono::steady_clock::now()));
    ticking_ = false;
    if (onTick_) {
        arm();
    } else {
        restAsked_ = 0;
    }
}

} // namespace Platform
