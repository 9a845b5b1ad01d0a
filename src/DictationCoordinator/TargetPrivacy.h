#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace DictationCoordinator {

// What the field in front at a press is: an ordinary one, a password field, or one that cannot
// be known (its application is on the accessibility bus and names no focused element), which
// could be a password field and is treated as one.
enum class FieldPrivacy { ordinary, password, unknown };

// Whether a take goes into a private field (a password field): asked once at the press, off the
// UI thread, and answered once. A private take is typed but leaves nothing behind: no record, no
// kept audio, no transcript in any log line or in the last dictation. A field the press took for
// an ordinary one may turn out to be a password field when the take reaches it (the application
// named its previous field at the press): the take is private from then on, never the other way.
// Safe from any thread.
class TargetPrivacy {
public:
    // The first answer counts; later ones are ignored.
    void answer(bool isPrivate) { answer(isPrivate ? FieldPrivacy::password : FieldPrivacy::ordinary); }
    // A later look at the field found a password field: the take is private whatever the press
    // answered (an answer still to come is ignored). True when this changed the answer, that is
    // when something of the take may have been kept as an ordinary one's.
    bool foundPasswordField()
    {
        {
            std::lock_guard lock(mutex_);
            if (answer_ == true) {
                return false;
            }
            answer_ = true;
        }
        answered_.notify_all();
        return true;
    }
    void answer(FieldPrivacy field)
    {
        {
            std::lock_guard lock(mutex_);
            if (answer_) {
                return;
            }
            answer_ = field != FieldPrivacy::ordinary;
            unknown_ = field == FieldPrivacy::unknown;
        }
        answered_.notify_all();
    }
    // Whether the answer came and said the field could not be known.
    bool fieldUnknown() const
    {
        std::lock_guard lock(mutex_);
        return unknown_;
    }
    // Whether the answer came and said the field is an ordinary one: only then is the take's text
    // noted anywhere.
    bool knownOrdinary() const { return answered() == false; }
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
    bool unknown_ = false;
};

} // namespace DictationCoordinator
