#include "Platform/LinuxPermissions.h"

#include <optional>

#include "Platform/AccessibilityBusStatus.h"
#include "Platform/PulseAudioConnection.h"

namespace Platform {

namespace {

constexpr std::chrono::milliseconds busTimeout { 2000 };

// Reads the accessibility bus's IsEnabled status, after setting it true when asked to. None when
// the session bus or the accessibility bus does not answer.
std::optional<bool> accessibilityEnabled(bool enable)
{
    if (enable && !AccessibilityBusStatus::enable("IsEnabled", busTimeout))
        return std::nullopt;
    return AccessibilityBusStatus::read("IsEnabled", busTimeout);
}

} // namespace

LinuxPermissions::LinuxPermissions(std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Sleeper> sleeper)
    : executor_(std::move(executor))
    , sleeper_(sleeper ? std::move(sleeper) : std::make_shared<Support::SystemSleeper>())
{
}

void LinuxPermissions::refresh()
{
    if (measuring_.exchange(true)) {
        return;
    }
    executor_->spawn([weak = weak_from_this(), sleeper = sleeper_](std::stop_token stop) {
        if (const auto self = weak.lock()) {
            self->measure();
        }
        // A silent server is asked again until it answers; the work holds the permissions only
        // while it measures.
        while (true) {
            {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (self->sound_ != State::denied || stop.stop_requested()) {
                    self->measuring_ = false;
                    return;
                }
            }
            const bool slept = sleeper->sleep(std::chrono::duration_cast<Support::Clock::Duration>(soundRetry), stop);
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!slept) {
                self->measuring_ = false;
                return;
            }
            self->sound_ = soundServerAnswers() ? State::granted : State::denied;
        }
    });
}

AppCore::Permissions::State LinuxPermissions::state(Kind kind)
{
    const State current = kind == Kind::accessibility ? accessibility_.load() : sound_.load();
    refresh();
    return current;
}

bool LinuxPermissions::request(Kind kind)
{
    if (kind == Kind::accessibility) {
        const auto enabled = accessibilityEnabled(true);
        accessibility_ = enabled.value_or(false) ? State::granted : State::denied;
        return accessibility_ == State::granted;
    }
    sound_ = soundServerAnswers() ? State::granted : State::denied;
    return sound_ == State::granted;
}

void LinuxPermissions::measure()
{
    sound_ = soundServerAnswers() ? State::granted : State::denied;
    accessibility_ = accessibilityEnabled(false).value_or(false) ? State::granted : State::denied;
}

bool LinuxPermissions::soundServerAnswers()
{
    try {
        PulseAudioConnection connection("Corvelle", "corvelle-permissions");
        return connection.isReady();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Platform
