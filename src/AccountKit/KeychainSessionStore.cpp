#include "AccountKit/KeychainSessionStore.h"

#include <utility>

#include "Support/Log.h"

namespace AccountKit {

KeychainSessionStore::KeychainSessionStore(
    std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string account)
    : secrets_(std::move(secrets))
    , service_(std::move(service))
    , account_(std::move(account))
{
}

std::optional<SessionSecretStore::Blob> KeychainSessionStore::readLocked()
{
    if (copy_)
        return *copy_;
    try {
        auto blob = secrets_->read(service_, account_);
        copy_ = blob;
        return blob;
    } catch (const Support::SecretStoreError& error) {
        // The error's text never holds the secret.
        Support::Log::error("Corvelle session store: keyring read failed: {}", error.what());
        return std::nullopt;
    }
}

void KeychainSessionStore::writeLocked(const std::optional<Blob>& blob)
{
    try {
        if (blob)
            secrets_->write(service_, account_, *blob);
        else
            secrets_->remove(service_, account_);
        copy_ = blob;
    } catch (const Support::SecretStoreError& error) {
        copy_.reset();
        Support::Log::error("Corvelle session store: keyring {} failed: {}", blob ? "write" : "delete", error.what());
    }
}

std::optional<SessionSecretStore::Blob> KeychainSessionStore::read()
{
    {
        std::shared_lock shared(lock_);
        if (copy_)
            return *copy_;
    }
    std::lock_guard guard(lock_);
    return readLocked();
}

void KeychainSessionStore::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    writeLocked(blob);
}

void KeychainSessionStore::remove()
{
    std::lock_guard guard(lock_);
    writeLocked(std::nullopt);
}

bool KeychainSessionStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    if (!condition(readLocked()))
        return false;
    writeLocked(replacement);
    return true;
}

bool KeychainSessionStore::holdsCopy() const
{
    std::shared_lock guard(lock_);
    return copy_.has_value();
}

} // namespace AccountKit
