#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Support {

// The secret service could not be used: it is not running, the collection is locked, access
// was denied, or the reply was malformed. The text never holds the secret.
class SecretStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's store of secrets (the login keyring): one secret per service and account,
// kept encrypted by the store, never in a plain file. Every call may block on a D-Bus round
// trip — never call it from the UI thread. Implementations may be used from any thread at
// once. Nothing here logs a secret.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret's bytes, or none when no item has this service and account. Throws
    // SecretStoreError when the store cannot answer.
    virtual std::optional<std::string> read(std::string_view service, std::string_view account) = 0;

    // Stores the secret under the service and account, replacing an item that has both.
    // Throws SecretStoreError when it could not be stored.
    virtual void write(std::string_view service, std::string_view account, std::string_view secret) = 0;

    // Deletes the item with this service and account; none there is not an error. Throws
    // SecretStoreError when the store cannot answer.
    virtual void remove(std::string_view service, std::string_view account) = 0;
};

} // namespace Support
