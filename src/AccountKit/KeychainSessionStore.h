#pragma once

#include <memory>
#include <string>

#include "AccountKit/SessionSecretStore.h"
#include "Support/SecretStore.h"

namespace AccountKit {

// The session as one item of the desktop's keyring, identified by (`service`, `account`): the
// program uses the service "com.corvelle.supabase.session" and the login name as account. After
// the first successful read, which the launch makes off the UI thread, reads never wait on the
// keyring (see Support::KeyringSecretBlobStore).
class KeychainSessionStore final : public Support::KeyringSecretBlobStore {
public:
    static constexpr const char* programService = "com.corvelle.supabase.session";

    KeychainSessionStore(std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string account)
        : KeyringSecretBlobStore(std::move(secrets), std::move(service), std::move(account), "session store")
    {
    }
};

} // namespace AccountKit
