#include "Support/MemorySecretStore.h"

namespace Support {

std::optional<std::string> MemorySecretStore::read(std::string_view service, std::string_view account)
{
    std::lock_guard guard(mutex_);
    ++reads_[std::string(service)];
    if (failing_)
        throw SecretStoreError("memory secret store: failing");
    auto found = items_.find(Key(service, account));
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

void MemorySecretStore::write(std::string_view service, std::string_view account, std::string_view secret)
{
    std::lock_guard guard(mutex_);
    if (failing_)
        throw SecretStoreError("memory secret store: failing");
    items_[Key(service, account)] = std::string(secret);
}

void MemorySecretStore::remove(std::string_view service, std::string_view account)
{
    std::lock_guard guard(mutex_);
    if (failing_)
        throw SecretStoreError("memory secret store: failing");
    items_.erase(Key(service, account));
}

int MemorySecretStore::readCount(std::string_view service) const
{
    std::lock_guard guard(mutex_);
    auto found = reads_.find(service);
    return found == reads_.end() ? 0 : found->second;
}

void MemorySecretStore::setFailing(bool failing)
{
    std::lock_guard guard(mutex_);
    failing_ = failing;
}

} // namespace Support
