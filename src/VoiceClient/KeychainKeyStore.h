#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Support/SecretStore.h"
#include "VoiceClient/APIKeyProviding.h"

namespace VoiceClient {

// The user's speech-API key from the desktop's Secret Service (libsecret, through
// `Support::SecretStore`), read once and kept for the life of the process. A key still stored
// only under the legacy service is copied once to the current one (the legacy item stays). Shared by its consumers;
// `apiKey()` may be called from any thread at once, but not from the UI thread until the key is cached (the store's
// calls block). Nothing here ever writes the key to a file or to the log.
class KeychainKeyStore final : public APIKeyProviding {
public:
    // Reads nothing: the store is first asked by `apiKey()`.
    KeychainKeyStore(std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string legacyService,
        std::string account);

    KeychainKeyStore(const KeychainKeyStore&) = delete;
    KeychainKeyStore& operator=(const KeychainKeyStore&) = delete;

    const std::string& service() const { return service_; }
    const std::string& legacyService() const { return legacyService_; }
    const std::string& account() const { return account_; }

    // The cached key; else the current item, else the legacy one (copied to the current
    // service). A stored value is trimmed of whitespace and newlines; an empty, undecodable or
    // unreadable value is no key, and no key is not cached, so the next call asks the store
    // again. Never throws.
    std::optional<std::string> apiKey() override;

private:
    std::optional<std::string> readItem(const std::string& service) const;

    std::shared_ptr<Support::SecretStore> secrets_;
    const std::string service_;
    const std::string legacyService_;
    const std::string account_;
    std::mutex lock_;
    // Never holds an empty text; never cleared.
    std::optional<std::string> cached_;
};

} // namespace VoiceClient
