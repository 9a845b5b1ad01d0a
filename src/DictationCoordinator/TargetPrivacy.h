#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace DictationCoordinator {

// Whether a take goes into a private field (a password field): asked once at the press, off the
// UI thread, and answered once. A private take is typed but leaves nothing behind: no record, no
// kept audio, no transcript in any log line or in the last dictation. Safe from any thread.
class TargetPrivacy {
public:
    // The first answer counts; later ones are ignored.
    void answer(bool isPrivate)
    {
        {
            std::lock_guard lock(mutex_);
            if (answer_) {
                return;
            }
            answer_ = isPrivate;
        }
        answered_.notify_all();
    }
    // The answer when it came; nothing while the question is still out.
    std::optional<bool> answered() const
    {
        std::lock_guard lock(mutex_);
        return answer_;
    }
    // Blocks until the answer came; whether the target is private. Off the UI thread only.
    bool wait() const
    {
        std::unique_lock lock(mutex_);
        answered_.wait(lock, [this] { return answer_.has_value(); });
        return *answer_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::optional<bool> answer_;
};

} // namespace DictationCoordinator
