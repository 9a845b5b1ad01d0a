#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace Support {

namespace Detail {
struct TaskState;
}

// The caller's hold on one spawned piece of work. Copyable (copies refer to the same work);
// dropping every handle neither stops nor waits for the work. An empty (default) handle
// refers to nothing: its stop request does nothing and its wait returns at once.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<Detail::TaskState> state);

    // Requests stop through the work's std::stop_token; the work decides when to return.
    // Never blocks; callable from any thread, also from inside the work.
    void requestStop() const;
    // Blocks until the work has returned. Must not be called from inside the work itself.
    void wait() const;
    // As wait, for at most `limit`; whether the work has returned.
    bool waitFor(std::chrono::milliseconds limit) const;
    // Whether the work has returned.
    bool isDone() const;

private:
    std::shared_ptr<Detail::TaskState> state_;
};

// Runs detached work off the caller's thread. Held as a std::shared_ptr and shared by the
// services of the process.
//
// Every spawned piece of work runs exactly once, even when stop was requested before it
// started (it then starts with its token already stopped), so it can always settle what it
// owes its callers. Work must not throw: an exception escaping it ends the process, as with
// std::thread.
class Executor {
public:
    using Work = std::function<void(std::stop_token)>;

    virtual ~Executor() = default;

    // Starts `work`; never waits for it. Callable from any thread, also from inside work.
    virtual TaskHandle spawn(Work work) = 0;
};

// The process's thread pool. Work is blocking code (network calls, waits), so a piece of work
// never waits for a free thread: when none is idle, the pool starts another, and work waiting
// on other work cannot starve it. Up to `idleThreads` threads stay parked for later work.
//
// Destruction requests stop on all work not yet returned (running or queued) and waits for it
// to return. If the last owner lets go on one of the pool's own threads, that thread is not
// joined: it finishes on its own once its work returns.
class ThreadPoolExecutor final : public Executor {
public:
    explicit ThreadPoolExecutor(std::size_t idleThreads = defaultIdleThreads());
    ~ThreadPoolExecutor() override;
    ThreadPoolExecutor(const ThreadPoolExecutor&) = delete;
    ThreadPoolExecutor& operator=(const ThreadPoolExecutor&) = delete;

    TaskHandle spawn(Work work) override;

    // One per hardware thread, at least two.
    static std::size_t defaultIdleThreads();

private:
    struct Pool;
    std::shared_ptr<Pool> pool_;
};

// Runs its work one piece at a time, in the order it was spawned, on another executor: the lane
// of one owner whose writes must land in the order they were made (a row's edits). A piece
// never waits for a thread of its own while one runs, and a stop requested on one piece leaves
// the others alone. When the underlying executor stops the lane (its shutdown), every piece
// still waiting runs with its token stopped, so each can settle what it owes. Any thread.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(std::shared_ptr<Executor> executor);
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    TaskHandle spawn(Work work) override;

private:
    struct Lane {
        std::mutex mutex;
        std::deque<std::shared_ptr<Detail::TaskState>> waiting;
        bool running = false;
    };
    static void drain(const std::shared_ptr<Lane>& lane, std::stop_token stop);

    std::shared_ptr<Executor> executor_;
    std::shared_ptr<Lane> lane_ = std::make_shared<Lane>();
};

// Runs the work on the caller's thread before `spawn` returns; its token is never stopped while
// it runs (the handle only comes back once the work has returned). For tests of code whose
// spawned work should run in line.
class InlineExecutor final : public Executor {
public:
    TaskHandle spawn(Work work) override;
};

} // namespace Support
