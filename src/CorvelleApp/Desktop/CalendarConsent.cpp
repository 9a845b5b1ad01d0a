#include "CorvelleApp/Desktop/CalendarConsent.h"

#include "Support/Executor.h"

namespace CorvelleApp {

CalendarConsent::CalendarConsent(std::function<bool()> ask, std::shared_ptr<Support::Executor> executor)
    : ask_(std::move(ask))
    , executor_(std::move(executor))
{
}

bool CalendarConsent::requestOnce()
{
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->requested) {
            return false;
        }
        state_->requested = true;
    }
    if (ask_ && executor_) {
        executor_->spawn([ask = ask_, state = state_](std::stop_token) {
            const bool granted = ask();
            const std::lock_guard lock(state->mutex);
            state->lastGrant = granted;
        });
    }
    return true;
}

std::optional<bool> CalendarConsent::lastGrant() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->lastGrant;
}

} // namespace CorvelleApp
