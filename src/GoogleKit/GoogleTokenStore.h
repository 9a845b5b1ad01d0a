#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GoogleKit/GoogleConnection.h"
#include "Support/SecretBlobStore.h"
#include "Support/SecretStore.h"

namespace GoogleKit {

// The store of the encoded connection: one secret blob (see Support::SecretBlobStore); a store
// that cannot be read reads as holding nothing.
using GoogleSecretStore = Support::SecretBlobStore;
// The connection for the life of the process only.
using MemoryGoogleSecretStore = Support::MemorySecretBlobStore;

// The connection as one item of the desktop's keyring, identified by (`service`, `account`):
// the program uses "com.corvelle.google" and the login name. After the first successful read,
// reads answer from a written-through copy and never wait on the keyring (see
// Support::KeyringSecretBlobStore).
class KeychainGoogleTokenStore final : public Support::KeyringSecretBlobStore {
public:
    static constexpr const char* defaultService = "com.corvelle.google";

    KeychainGoogleTokenStore(
        std::shared_ptr<Support::SecretStore> secrets, std::string account, std::string service = defaultService)
        : KeyringSecretBlobStore(std::move(secrets), std::move(service), std::move(account), "google token store")
    {
    }
};

// The connection over a blob store: decoding failures read as no connection and leave the blob.
class GoogleTokenStore {
public:
    explicit GoogleTokenStore(std::shared_ptr<GoogleSecretStore> store);

    std::optional<GoogleConnection> load() const;
    void save(const GoogleConnection& connection) const;
    void clear() const;

    // Writes `replacement` (clears when none) only while the stored connection still carries
    // `refreshToken`, as one step under the store's lock; true when it did.
    bool replaceIfRefreshTokenIs(
        const std::string& refreshToken, const std::optional<GoogleConnection>& replacement) const;

    const std::shared_ptr<GoogleSecretStore>& store() const { return store_; }

private:
    std::shared_ptr<GoogleSecretStore> store_;
};

} // namespace GoogleKit
