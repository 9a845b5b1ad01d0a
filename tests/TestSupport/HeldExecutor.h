#pragma once

#include <stop_token>
#include <utility>
#include <vector>

#include "Support/Executor.h"

namespace TestSupport {

// Keeps what is spawned until the test runs it, on the test's own thread: a case decides when the
// background work happens, and what it sees before and after. Not for work spawned from several
// threads.
class HeldExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        held.push_back(std::move(work));
        return {};
    }
    // Runs what is held now, in the order it was spawned; work spawned meanwhile waits for the
    // next call.
    void runAll()
    {
        for (auto& work : std::exchange(held, {})) {
            work(std::stop_token {});
        }
    }
    std::vector<Work> held;
};

} // namespace TestSupport
