#include "Support/SecretBlobStore.h"

#include <utility>

namespace Support {

MemorySecretBlobStore::MemorySecretBlobStore(std::optional<Blob> initial)
    : data_(std::move(initial))
{
}

std::optional<SecretBlobStore::Blob> MemorySecretBlobStore::read()
{
    std::lock_guard guard(lock_);
    return data_;
}

void MemorySecretBlobStore::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    data_ = blob;
}

void MemorySecretBlobStore::remove()
{
    std::lock_guard guard(lock_);
    data_.reset();
}

bool MemorySecretBlobStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    if (!condition(data_))
        return false;
    data_ = replacement;
    return true;
}

KeyringSecretBlobStore::KeyringSecretBlobStore(
    std::shared_ptr<SecretStore> secrets, std::string service, std::string account, std::string logName)
    : item_(std::move(secrets), std::move(service), std::move(account), std::move(logName))
{
}

} // namespace Support
