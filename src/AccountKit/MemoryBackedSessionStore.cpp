#include "AccountKit/MemoryBackedSessionStore.h"

#include <utility>

#include "Support/Log.h"

namespace AccountKit {

MemoryBackedSessionStore::MemoryBackedSessionStore(
    std::shared_ptr<SessionSecretStore> keyring, std::function<void()> onHeldInMemory)
    : keyring_(std::move(keyring))
    , onHeldInMemory_(std::move(onHeldInMemory))
{
}

std::optional<MemoryBackedSessionStore::Blob> MemoryBackedSessionStore::read()
{
    return readReporting().blob;
}

MemoryBackedSessionStore::Reading MemoryBackedSessionStore::readReporting()
{
    std::lock_guard guard(lock_);
    if (held_)
        return { *held_ };
    return keyring_->readReporting();
}

bool MemoryBackedSessionStore::storeLocked(const std::optional<Blob>& blob)
{
    if (blob)
        keyring_->write(*blob);
    else
        keyring_->remove();
    // A write the keyring refused leaves it unreadable or holding what it held before.
    const auto back = keyring_->readReporting();
    if (!back.failed && back.blob == blob) {
        held_.reset();
        return false;
    }
    const bool first = !held_;
    held_ = blob;
    if (first)
        Support::Log::info("Corvelle session store: the keyring did not take the session; kept until quit");
    return first;
}

void MemoryBackedSessionStore::write(const Blob& blob)
{
    bool tell = false;
    {
        std::lock_guard guard(lock_);
        tell = storeLocked(blob) && !std::exchange(told_, true);
    }
    if (tell && onHeldInMemory_)
        onHeldInMemory_();
}

void MemoryBackedSessionStore::remove()
{
    std::lock_guard guard(lock_);
    storeLocked(std::nullopt);
}

bool MemoryBackedSessionStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    bool tell = false;
    {
        std::lock_guard guard(lock_);
        if (held_) {
            if (!condition(*held_))
                return false;
            tell = storeLocked(replacement) && replacement && !std::exchange(told_, true);
        } else {
            if (!keyring_->replaceIf(condition, replacement))
                return false;
            const auto back = keyring_->readReporting();
            if (back.failed || back.blob != replacement) {
                held_ = replacement;
                tell = replacement && !std::exchange(told_, true);
            }
        }
    }
    if (tell && onHeldInMemory_)
        onHeldInMemory_();
    return true;
}

bool MemoryBackedSessionStore::heldInMemory() const
{
    std::lock_guard guard(lock_);
    return held_.has_value();
}

} // namespace AccountKit
