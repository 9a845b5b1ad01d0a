#include "Support/MainQueue.h"

namespace Support {

void ManualMainQueue::post(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

std::size_t ManualMainQueue::drain()
{
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return ran;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        ++ran;
    }
}

std::size_t ManualMainQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace Support
