#include "AccountKit/SessionSecretStore.h"

#include <utility>

namespace AccountKit {

MemorySessionSecretStore::MemorySessionSecretStore(std::optional<Blob> initial)
    : data_(std::move(initial))
{
}

std::optional<SessionSecretStore::Blob> MemorySessionSecretStore::read()
{
    std::lock_guard guard(lock_);
    return data_;
}

void MemorySessionSecretStore::write(const Blob& blob)
{
    std::lock_guard guard(lock_);
    data_ = blob;
}

void MemorySessionSecretStore::remove()
{
    std::lock_guard guard(lock_);
    data_.reset();
}

bool MemorySessionSecretStore::replaceIf(const Condition& condition, const std::optional<Blob>& replacement)
{
    std::lock_guard guard(lock_);
    if (!condition(data_))
        return false;
    data_ = replacement;
    return true;
}

} // namespace AccountKit
