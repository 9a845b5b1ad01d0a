#include "GoogleKit/GoogleTokenStore.h"

#include <utility>

#include "Support/Log.h"

namespace GoogleKit {

MemoryGoogleSecretStore::MemoryGoogleSecretStore(std::optional<Blob> data)
    : data_(std::move(data))
{
}

std::optional<GoogleSecretStore::Blob> MemoryGoogleSecretStore::read()
{
    std::lock_guard guard(lock_);
    return data_;
}

void MemoryGoogleSecretStore::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    data_ = blob;
}

void MemoryGoogleSecretStore::remove()
{
    std::lock_guard guard(lock_);
    data_.reset();
}

bool MemoryGoogleSecretStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    if (!condition(data_))
        return false;
    data_ = replacement;
    return true;
}

KeychainGoogleTokenStore::KeychainGoogleTokenStore(
    std::shared_ptr<Support::SecretStore> secrets, std::string account, std::string service)
    : secrets_(std::move(secrets))
    , service_(std::move(service))
    , account_(std::move(account))
{
}

std::optional<GoogleSecretStore::Blob> KeychainGoogleTokenStore::readLocked()
{
    if (copy_)
        return *copy_;
    try {
        auto blob = secrets_->read(service_, account_);
        copy_ = blob;
        return blob;
    } catch (const Support::SecretStoreError& error) {
        Support::Log::error("Corvelle google token store: keyring read failed: {}", error.what());
        return std::nullopt;
    }
}

void KeychainGoogleTokenStore::writeLocked(const std::optional<Blob>& blob)
{
    try {
        if (blob)
            secrets_->write(service_, account_, *blob);
        else
            secrets_->remove(service_, account_);
        copy_ = blob;
    } catch (const Support::SecretStoreError& error) {
        copy_.reset();
        Support::Log::error(
            "Corvelle google token store: keyring {} failed: {}", blob ? "write" : "delete", error.what());
    }
}

std::optional<GoogleSecretStore::Blob> KeychainGoogleTokenStore::read()
{
    {
        std::shared_lock shared(lock_);
        if (copy_)
            return *copy_;
    }
    std::lock_guard guard(lock_);
    return readLocked();
}

void KeychainGoogleTokenStore::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    writeLocked(blob);
}

void KeychainGoogleTokenStore::remove()
{
    std::lock_guard guard(lock_);
    writeLocked(std::nullopt);
}

bool KeychainGoogleTokenStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    if (!condition(readLocked()))
        return false;
    writeLocked(replacement);
    return true;
}

bool KeychainGoogleTokenStore::holdsCopy() const
{
    std::shared_lock guard(lock_);
    return copy_.has_value();
}

GoogleTokenStore::GoogleTokenStore(std::shared_ptr<GoogleSecretStore> store)
    : store_(std::move(store))
{
}

std::optional<GoogleConnection> GoogleTokenStore::load() const
{
    const auto blob = store_->read();
    if (!blob)
        return std::nullopt;
    return decodeConnection(*blob);
}

void GoogleTokenStore::save(const GoogleConnection& connection) const
{
    store_->write(encodeConnection(connection));
}

void GoogleTokenStore::clear() const
{
    store_->remove();
}

bool GoogleTokenStore::replaceIfRefreshTokenIs(
    const std::string& refreshToken, const std::optional<GoogleConnection>& replacement) const
{
    std::optional<GoogleSecretStore::Blob> blob;
    if (replacement)
        blob = encodeConnection(*replacement);
    return store_->replaceIf(
        [&](const std::optional<GoogleSecretStore::Blob>& stored) {
            if (!stored)
                return false;
            const auto current = decodeConnection(*stored);
            return current && current->refreshToken == refreshToken;
        },
        blob);
}

} // namespace GoogleKit
