#include "CallCapture/CallRadar.h"

#include <chrono>
#include <stdexcept>

#include "Support/SerialQueue.h"
#include "Support/Timer.h"

namespace CallCapture {

CallRadar::CallRadar(std::shared_ptr<AudioProcessScanning> scanner, PrefsFunction prefs, NowFunction now,
    double interval, std::shared_ptr<Support::MainQueue> mainQueue, std::shared_ptr<Support::SerialQueue> timerQueue)
    : scanner_(std::move(scanner))
    , prefs_(std::move(prefs))
    , now_(std::move(now))
    , interval_(interval)
    , mainQueue_(std::move(mainQueue))
    , timerQueue_(std::move(timerQueue))
{
    if (!(interval_ > 0)) {
        throw std::invalid_argument("CallRadar: the interval must be positive");
    }
}

CallRadar::~CallRadar()
{
    stop();
}

void CallRadar::start()
{
    stop();
    if (!timerQueue_) {
        timerQueue_ = std::make_shared<Support::SerialQueue>("com.corvelle.callradar");
    }
    const auto generation = ++generation_;
    std::weak_ptr<CallRadar> weak = weak_from_this();
    std::weak_ptr<Support::MainQueue> mainQueue = mainQueue_;
    const auto period = std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(interval_));
    timer_ = std::make_unique<Support::Timer>(timerQueue_, period, [weak, mainQueue, generation] {
        auto queue = mainQueue.lock();
        if (!queue) {
            return;
        }
        queue->post([weak, generation] {
            auto radar = weak.lock();
            if (radar && radar->timer_ && radar->generation_ == generation) {
                radar->tickNow();
            }
        });
    });
}

void CallRadar::stop()
{
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    ++generation_;
}

void CallRadar::tickNow()
{
    const bool hadCall = currentCallApp_.has_value();
    const auto snapshot = scanner_->scan();
    const auto now = now_();
    const auto prefs = prefs_();
    const auto decision = policy_.tick(snapshot, now, prefs);
    currentCallApp_ = policy_.currentCallApp();
    if (const auto* prompt = std::get_if<RadarPolicy::ShowPrompt>(&decision); prompt != nullptr && onPrompt) {
        onPrompt(prompt->app);
    }
    if (hadCall && !currentCallApp_ && onCallEnded) {
        onCallEnded();
    }
}

} // namespace CallCapture
