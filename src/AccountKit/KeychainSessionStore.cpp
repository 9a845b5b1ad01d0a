#include "AccountKit/KeychainSessionStore.h"

#include <utility>

namespace AccountKit {

KeychainSessionStore::KeychainSessionStore(
    std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string account)
    : item_(std::move(secrets), std::move(service), std::move(account), "session store")
{
}

} // namespace AccountKit
