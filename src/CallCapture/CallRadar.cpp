#include "CallCapture/CallRadar.h"

#include <chrono>
#include <stdexcept>

#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "Support/Timer.h"

namespace CallCapture {

struct CallRadar::Scan {
    std::uint64_t generation = 0;
    std::vector<AudioProcessInfo> snapshot;
    Support::Date now;
    RadarPrefs settings;
};

CallRadar::CallRadar(std::shared_ptr<AudioProcessScanning> scanner, SettingsFunction settings,
    LiveStateFunction liveState, NowFunction now, double interval, std::shared_ptr<Support::MainQueue> mainQueue,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::SerialQueue> timerQueue)
    : scanner_(std::move(scanner))
    , settings_(std::move(settings))
    , liveState_(std::move(liveState))
    , now_(std::move(now))
    , interval_(interval)
    , mainQueue_(std::move(mainQueue))
    , executor_(std::move(executor))
    , timerQueue_(std::move(timerQueue))
{
    if (!(interval_ > 0)) {
        throw std::invalid_argument("CallRadar: the interval must be positive");
    }
    if (!executor_) {
        throw std::invalid_argument("CallRadar: an executor is needed");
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
    if (scanning_) {
        return;
    }
    scanning_ = true;
    // The work holds what it calls, never the radar: a radar gone while its scan is out drops
    // the result.
    executor_->spawn([weak = weak_from_this(), mainQueue = std::weak_ptr<Support::MainQueue>(mainQueue_),
                         scanner = scanner_, settings = settings_, now = now_,
                         generation = generation_](std::stop_token) {
        auto scan = std::make_shared<Scan>();
        scan->generation = generation;
        scan->snapshot = scanner->scan();
        scan->now = now();
        try {
            scan->settings = settings();
        } catch (const std::exception& error) {
            // Settings that cannot be read allow no prompt on this tick; the next tick reads again.
            Support::Log::error("CallRadar: radar settings unreadable: {}", error.what());
            scan->settings = RadarPrefs { .enabled = false };
        }
        const auto queue = mainQueue.lock();
        if (!queue) {
            return;
        }
        queue->post([weak, scan] {
            if (const auto radar = weak.lock()) {
                radar->scanning_ = false;
                if (radar->generation_ == scan->generation) {
                    radar->decide(*scan);
                }
            }
        });
    });
}

void CallRadar::decide(const Scan& scan)
{
    auto prefs = scan.settings;
    const auto live = liveState_ ? liveState_() : LiveState {};
    prefs.isRecording = live.isRecording;
    prefs.isDictating = live.isDictating;
    const bool hadCall = currentCallApp_.has_value();
    const auto decision = policy_.tick(scan.snapshot, scan.now, prefs);
    currentCallApp_ = policy_.currentCallApp();
    if (const auto* prompt = std::get_if<RadarPolicy::ShowPrompt>(&decision); prompt != nullptr && onPrompt) {
        onPrompt(prompt->app);
    }
    if (hadCall && !currentCallApp_ && onCallEnded) {
        onCallEnded();
    }
}

} // namespace CallCapture
