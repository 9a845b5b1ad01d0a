#include "CorvelleApp/Accounts/SurfaceSwitch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace CorvelleApp {

SurfaceSwitch::SurfaceSwitch(
    Operation startOperation, Operation stopOperation, std::shared_ptr<Support::Executor> executor)
    : startOperation_(std::move(startOperation))
    , stopOperation_(std::move(stopOperation))
    , executor_(std::move(executor))
{
}

Support::TaskHandle SurfaceSwitch::start()
{
    return enqueue(startOperation_);
}

Support::TaskHandle SurfaceSwitch::stop()
{
    return enqueue(stopOperation_);
}

Support::TaskHandle SurfaceSwitch::enqueue(Operation operation)
{
    const std::lock_guard lock(mutex_);
    // Spawned under the lock, so the chain's order is the order of the calls. The operation runs
    // even when the executor is being torn down: a stop must still happen then.
    chain_ = executor_->spawn([previous = chain_, operation = std::move(operation)](std::stop_token) {
        previous.wait();
        if (operation) {
            operation();
        }
    });
    return chain_;
}

Support::TaskHandle SurfaceSwitch::chain() const
{
    const std::lock_guard lock(mutex_);
    return chain_;
}

bool awaitWithTimeout(
    std::function<void(std::stop_token)> operation, double timeoutSeconds, Support::Executor& executor)
{
    struct Signal {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    // Shared with the work, which may outlive this wait.
    const auto signal = std::make_shared<Signal>();
    const auto handle = executor.spawn([signal, operation = std::move(operation)](std::stop_token stop) {
        if (operation) {
            operation(stop);
        }
        const std::lock_guard lock(signal->mutex);
        signal->done = true;
        signal->condition.notify_all();
    });
    const auto timeout = std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    std::unique_lock lock(signal->mutex);
    if (signal->condition.wait_for(lock, timeout, [&signal] { return signal->done; })) {
        return true;
    }
    lock.unlock();
    handle.requestStop();
    return false;
}

bool awaitWithTimeout(std::function<void()> operation, double timeoutSeconds, Support::Executor& executor)
{
    return awaitWithTimeout(
        [operation = std::move(operation)](std::stop_token) {
            if (operation) {
                operation();
            }
        },
        timeoutSeconds, executor);
}

} // namespace CorvelleApp
