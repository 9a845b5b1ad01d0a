#include "Support/KeyringItem.h"

#include <mutex>
#include <utility>

#include "Support/Log.h"

namespace Support {

KeyringItem::KeyringItem(
    std::shared_ptr<SecretStore> secrets, std::string service, std::string account, std::string logName)
    : secrets_(std::move(secrets))
    , service_(std::move(service))
    , account_(std::move(account))
    , logName_(std::move(logName))
{
}

KeyringItem::Reading KeyringItem::readLocked()
{
    if (copy_)
        return { *copy_ };
    try {
        auto blob = secrets_->read(service_, account_);
        copy_ = blob;
        return { std::move(blob) };
    } catch (const SecretStoreError& error) {
        // The error's text never holds the secret. No copy: the next read asks again.
        Log::error("Corvelle {}: keyring read failed: {}", logName_, error.what());
        return { std::nullopt, true };
    }
}

void KeyringItem::writeLocked(const std::optional<Blob>& blob)
{
    try {
        if (blob)
            secrets_->write(service_, account_, *blob);
        else
            secrets_->remove(service_, account_);
        copy_ = blob;
    } catch (const SecretStoreError& error) {
        copy_.reset();
        Log::error("Corvelle {}: keyring {} failed: {}", logName_, blob ? "write" : "delete", error.what());
    }
}

KeyringItem::Reading KeyringItem::readReporting()
{
    {
        std::shared_lock shared(lock_);
        if (copy_)
            return { *copy_ };
    }
    std::lock_guard guard(lock_);
    return readLocked();
}

void KeyringItem::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    writeLocked(blob);
}

void KeyringItem::remove()
{
    std::lock_guard guard(lock_);
    writeLocked(std::nullopt);
}

bool KeyringItem::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    const auto stored = readLocked();
    if (stored.failed || !condition(stored.blob))
        return false;
    writeLocked(replacement);
    return true;
}

bool KeyringItem::holdsCopy() const
{
    std::shared_lock guard(lock_);
    return copy_.has_value();
}

} // namespace Support
