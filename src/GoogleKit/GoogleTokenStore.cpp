#include "GoogleKit/GoogleTokenStore.h"

#include <utility>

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
    : item_(std::move(secrets), std::move(service), std::move(account), "google token store")
{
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
