#include "CorvelleApp/SurfaceSwitch.h"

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

} // namespace CorvelleApp
