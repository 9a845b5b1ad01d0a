#include "LibrarySync/RepeatingLoop.h"

#include <chrono>

namespace LibrarySync {

RepeatingLoop::~RepeatingLoop()
{
    std::lock_guard lock(mutex_);
    if (loop_)
        loop_->requestStop();
}

void RepeatingLoop::start(Support::Executor& executor, std::shared_ptr<Support::Sleeper> sleeper,
    double intervalSeconds, Order order, Work work)
{
    std::lock_guard lock(mutex_);
    if (loop_)
        return;
    ++generation_;
    const auto interval = std::chrono::duration_cast<Support::Clock::Duration>(
        std::chrono::duration<double>(intervalSeconds < 0 ? 0 : intervalSeconds));
    loop_
        = executor.spawn([sleeper = std::move(sleeper), interval, order, work = std::move(work)](std::stop_token stop) {
              bool sleepNext = order == Order::sleepFirst;
              while (!stop.stop_requested()) {
                  if (sleepNext ? !sleeper->sleep(interval, stop) : !work(stop))
                      return;
                  sleepNext = !sleepNext;
              }
          });
}

void RepeatingLoop::stop()
{
    std::optional<Support::TaskHandle> loop;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        loop = loop_;
        generation = generation_;
    }
    if (!loop)
        return;
    loop->requestStop();
    loop->wait();
    std::lock_guard lock(mutex_);
    if (generation_ == generation)
        loop_.reset();
}

void RepeatingLoop::wait()
{
    std::optional<Support::TaskHandle> loop;
    {
        std::lock_guard lock(mutex_);
        loop = loop_;
    }
    if (loop)
        loop->wait();
}

bool RepeatingLoop::isRunning() const
{
    std::lock_guard lock(mutex_);
    return loop_.has_value();
}

} // namespace LibrarySync
