#include "Support/Executor.h"
#include "Support/ExecutorShutdown.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace Support {

namespace Detail {

struct TaskState {
    explicit TaskState(Executor::Work work)
        : work(std::move(work))
    {
    }

    // Runs the work once, then wakes the waiters. The closure is released before the task
    // counts as done, so what it captured is gone once `wait()` returns.
    void run() noexcept
    {
        {
            std::lock_guard lock(mutex);
            runner = std::this_thread::get_id();
        }
        std::exchange(work, nullptr)(stop.get_token());
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }

    Executor::Work work;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread::id runner;
};

} // namespace Detail

TaskHandle::TaskHandle(std::shared_ptr<Detail::TaskState> state)
    : state_(std::move(state))
{
}

void TaskHandle::requestStop() const
{
    if (state_) {
        state_->stop.request_stop();
    }
}

void TaskHandle::wait() const
{
    if (!state_) {
        return;
    }
    std::unique_lock lock(state_->mutex);
    assert((state_->done || state_->runner != std::this_thread::get_id())
        && "TaskHandle::wait called from inside its own work: it would never return");
    state_->finished.wait(lock, [&] { return state_->done; });
}

bool TaskHandle::waitFor(std::chrono::milliseconds limit) const
{
    if (!state_) {
        return true;
    }
    std::unique_lock lock(state_->mutex);
    assert((state_->done || state_->runner != std::this_thread::get_id())
        && "TaskHandle::waitFor called from inside its own work: it would never return");
    return state_->finished.wait_for(lock, limit, [&] { return state_->done; });
}

bool TaskHandle::isDone() const
{
    if (!state_) {
        return true;
    }
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

namespace {
// On a pool's thread, the token its pool stops when it shuts down.
thread_local const std::stop_token* poolShutdown = nullptr;
} // namespace

std::optional<std::stop_token> executorShutdownToken()
{
    if (poolShutdown == nullptr) {
        return std::nullopt;
    }
    return *poolShutdown;
}

struct ThreadPoolExecutor::Pool {
    std::mutex mutex;
    // Stopped once, when the pool starts shutting down; a task's own stop requests leave it alone.
    std::stop_source shutdown;
    std::condition_variable workArrived;
    std::deque<std::shared_ptr<Detail::TaskState>> queued;
    std::vector<std::shared_ptr<Detail::TaskState>> running;
    std::map<std::thread::id, std::thread> threads;
    std::vector<std::thread::id> exited; // threads that returned and wait to be joined
    std::size_t idle = 0;
    std::size_t maxIdle = 0;
    bool stopping = false;

    static void work(const std::shared_ptr<Pool>& pool)
    {
        const auto shutdownToken = pool->shutdown.get_token();
        poolShutdown = &shutdownToken;
        std::unique_lock lock(pool->mutex);
        for (;;) {
            if (!pool->queued.empty()) {
                auto task = std::move(pool->queued.front());
                pool->queued.pop_front();
                pool->running.push_back(task);
                lock.unlock();
                task->run();
                lock.lock();
                std::erase(pool->running, task);
                continue;
            }
            if (pool->stopping || pool->idle >= pool->maxIdle) {
                break;
            }
            ++pool->idle;
            pool->workArrived.wait(lock);
            --pool->idle;
        }
        pool->exited.push_back(std::this_thread::get_id());
        poolShutdown = nullptr;
    }

    // Called with the lock held: takes out the threads that have returned, to be joined
    // without it.
    std::vector<std::thread> takeExited()
    {
        std::vector<std::thread> finished;
        for (auto id : exited) {
            if (auto found = threads.find(id); found != threads.end()) {
                finished.push_back(std::move(found->second));
                threads.erase(found);
            }
        }
        exited.clear();
        return finished;
    }
};

ThreadPoolExecutor::ThreadPoolExecutor(std::size_t idleThreads)
    : pool_(std::make_shared<Pool>())
{
    pool_->maxIdle = idleThreads;
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    std::map<std::thread::id, std::thread> threads;
    {
        std::lock_guard lock(pool_->mutex);
        pool_->stopping = true;
        pool_->shutdown.request_stop();
        for (const auto& task : pool_->queued) {
            task->stop.request_stop();
        }
        for (const auto& task : pool_->running) {
            task->stop.request_stop();
        }
        threads = std::move(pool_->threads);
        pool_->workArrived.notify_all();
    }
    for (auto& [id, thread] : threads) {
        if (id == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

TaskHandle ThreadPoolExecutor::spawn(Work work)
{
    auto task = std::make_shared<Detail::TaskState>(std::move(work));
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(pool_->mutex);
        if (pool_->stopping) {
            // Spawned by work that runs while the pool shuts down: it still runs, stopped.
            task->stop.request_stop();
        }
        pool_->queued.push_back(task);
        finished = pool_->takeExited();
        if (pool_->queued.size() > pool_->idle && !pool_->stopping) {
            std::thread thread([pool = pool_] { Pool::work(pool); });
            const auto id = thread.get_id();
            pool_->threads.emplace(id, std::move(thread));
        } else {
            pool_->workArrived.notify_one();
        }
    }
    for (auto& thread : finished) {
        thread.join();
    }
    return TaskHandle(std::move(task));
}

std::size_t ThreadPoolExecutor::defaultIdleThreads()
{
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

SerialExecutor::SerialExecutor(std::shared_ptr<Executor> executor)
    : executor_(std::move(executor))
{
    assert(executor_);
}

TaskHandle SerialExecutor::spawn(Work work)
{
    auto task = std::make_shared<Detail::TaskState>(std::move(work));
    bool start = false;
    {
        const std::lock_guard lock(lane_->mutex);
        lane_->waiting.push_back(task);
        start = !std::exchange(lane_->running, true);
    }
    if (start) {
        executor_->spawn([lane = lane_](std::stop_token stop) { drain(lane, stop); });
    }
    return TaskHandle(std::move(task));
}

void SerialExecutor::drain(const std::shared_ptr<Lane>& lane, std::stop_token stop)
{
    for (;;) {
        std::shared_ptr<Detail::TaskState> task;
        {
            const std::lock_guard lock(lane->mutex);
            if (lane->waiting.empty()) {
                lane->running = false;
                return;
            }
            task = std::move(lane->waiting.front());
            lane->waiting.pop_front();
        }
        // The lane's stop (the pool's shutdown) reaches the piece that runs and each after it.
        const std::stop_callback forward(stop, [&task] { task->stop.request_stop(); });
        task->run();
    }
}

TaskHandle InlineExecutor::spawn(Work work)
{
    auto task = std::make_shared<Detail::TaskState>(std::move(work));
    task->run();
    return TaskHandle(std::move(task));
}

} // namespace Support
