#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "Support/Executor.h"

namespace CorvelleApp {

// Starts and stops one background surface (the update check) strictly one operation after
// another, in the order they were asked for, however long each takes: a stop asked during a slow
// start runs once that start has finished, and a start asked during a stop runs after it.
// `start`, `stop` and `enqueue` return at once; the operations run on the executor and may block.
// Any thread.
class SurfaceSwitch {
public:
    using Operation = std::function<void()>;

    SurfaceSwitch(Operation startOperation, Operation stopOperation, std::shared_ptr<Support::Executor> executor);

    // Each appends its operation to the chain; the returned handle ends once it has run.
    Support::TaskHandle start();
    Support::TaskHandle stop();
    Support::TaskHandle enqueue(Operation operation);
    // The last operation enqueued (an empty handle before the first).
    Support::TaskHandle chain() const;

private:
    const Operation startOperation_;
    const Operation stopOperation_;
    const std::shared_ptr<Support::Executor> executor_;
    mutable std::mutex mutex_;
    Support::TaskHandle chain_;
};

// Runs `operation` on `executor` and waits on the calling thread until it has finished or
// `timeoutSeconds` (a negative value counts as 0) have passed; true when it finished in time. A
// timed-out operation is asked to stop through its token, and goes on running until it does.
// Blocks: never call it on the UI thread.
bool awaitWithTimeout(
    std::function<void(std::stop_token)> operation, double timeoutSeconds, Support::Executor& executor);
// The same for an operation that takes no stop token: a timed-out one goes on running.
bool awaitWithTimeout(std::function<void()> operation, double timeoutSeconds, Support::Executor& executor);

} // namespace CorvelleApp
