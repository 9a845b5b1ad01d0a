#include "CorvelleApp/EventLoopProbe.h"

#include <algorithm>
#include <charconv>

#include <QTimer>

#include "Support/Log.h"
#include "Support/ThreadTimes.h"

namespace CorvelleApp {

EventLoopProbe::EventLoopProbe(std::chrono::milliseconds period)
    : period_(period)
    , timer_(std::make_unique<QTimer>())
    , last_(std::chrono::steady_clock::now())
    , lastTimes_(Support::ThreadTimes::ofThisThread().value_or(Support::ThreadTimes {}))
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(static_cast<int>(period_.count()));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        const auto now = std::chrono::steady_clock::now();
        const auto late = std::max(milliseconds(0), duration_cast<milliseconds>(now - last_ - period_));
        last_ = now;
        const auto times = Support::ThreadTimes::ofThisThread().value_or(lastTimes_);
        const auto waited = std::min(late, duration_cast<milliseconds>(times.waited - lastTimes_.waited));
        const auto ran = duration_cast<milliseconds>(times.ran - lastTimes_.ran);
        lastTimes_ = times;
        Support::Log::debug("Corvelle event loop: turn at={}ms late={}ms waited={}ms ran={}ms",
            duration_cast<milliseconds>(now.time_since_epoch()).count(), late.count(), waited.count(), ran.count());
    });
    timer_->start();
}

EventLoopProbe::~EventLoopProbe() = default;

std::optional<std::chrono::milliseconds> EventLoopProbe::periodFrom(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 1000) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

} // namespace CorvelleApp
