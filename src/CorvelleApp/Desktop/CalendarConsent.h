#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Support {
class Executor;
}

namespace CorvelleApp {

// Asks for calendar access at most once per launch, without waiting for the answer.
class CalendarConsent {
public:
    // `ask` blocks until the answer is known (the calendar writer's requestWriteAccess); it runs
    // on `executor`.
    CalendarConsent(std::function<bool()> ask, std::shared_ptr<Support::Executor> executor);

    // True when this call started the ask; false on every later call, even while the first ask
    // is still running. Any thread.
    bool requestOnce();
    // The answer of the one ask, once it has come.
    std::optional<bool> lastGrant() const;

private:
    struct State {
        std::mutex mutex;
        bool requested = false;
        std::optional<bool> lastGrant;
    };
    std::function<bool()> ask_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace CorvelleApp
