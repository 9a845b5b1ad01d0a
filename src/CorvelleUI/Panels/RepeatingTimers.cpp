#include "CorvelleUI/Panels/RepeatingTimers.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace CorvelleUI {

namespace {

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(double intervalSeconds, std::function<void()> tick)
        : interval_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds)))
        , tick_(std::move(tick))
        , next_(Clock::now() + interval_)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
        arm();
    }

private:
    using Clock = std::chrono::steady_clock;

    void arm()
    {
        const auto wait = std::chrono::duration<double, std::milli>(next_ - Clock::now()).count();
        timer_.start(static_cast<int>(std::max(0.0, std::round(wait))));
    }

    void fire()
    {
        next_ += interval_;
        // After a long stall the rhythm restarts from now instead of firing to catch up.
        if (next_ < Clock::now()) {
            next_ = Clock::now() + interval_;
        }
        arm();
        // Last, on a copy: the tick may destroy this timer, and its closure with it.
        const std::function<void()> tick = tick_;
        tick();
    }

    Clock::duration interval_;
    std::function<void()> tick_;
    Clock::time_point next_;
    QTimer timer_;
};

} // namespace

std::unique_ptr<RepeatingTimer> QtRepeatingTimers::start(double intervalSeconds, std::function<void()> tick)
{
    return std::make_unique<QtRepeatingTimer>(intervalSeconds, std::move(tick));
}

class FakeRepeatingTimers::Handle final : public RepeatingTimer {
public:
    explicit Handle(std::shared_ptr<Entry> entry)
        : entry_(std::move(entry))
    {
    }
    ~Handle() override { entry_->stopped = true; }

private:
    std::shared_ptr<Entry> entry_;
};

std::unique_ptr<RepeatingTimer> FakeRepeatingTimers::start(double intervalSeconds, std::function<void()> tick)
{
    lastInterval_ = intervalSeconds;
    auto entry = std::make_shared<Entry>(Entry { std::move(tick) });
    entries_.push_back(entry);
    return std::make_unique<Handle>(entry);
}

std::size_t FakeRepeatingTimers::running() const
{
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->stopped; });
}

void FakeRepeatingTimers::fire()
{
    std::erase_if(entries_, [](const auto& entry) { return entry->stopped; });
    const std::vector<std::shared_ptr<Entry>> due = entries_;
    for (const auto& entry : due) {
        if (!entry->stopped) {
            // A copy: the tick may stop and release its own timer.
            std::function<void()> tick = entry->tick;
            tick();
        }
    }
}

void FakeRepeatingTimers::fire(int count)
{
    for (int i = 0; i < count; ++i) {
        fire();
    }
}

} // namespace CorvelleUI
