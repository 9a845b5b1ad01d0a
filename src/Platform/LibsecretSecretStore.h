#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Support/SecretStore.h"

namespace Platform {

// The desktop's Secret Service (gnome-keyring, KWallet's bridge, ...) through libsecret, on
// the session bus of $DBUS_SESSION_BUS_ADDRESS. Items carry the schema "com.corvelle.Secret"
// with the attributes "service" and "account", and are written to the default collection (the
// login keyring). Every call is a blocking D-Bus round trip; any thread but the UI thread.
// A locked collection may make the service ask the user to unlock it; an item that stays locked
// is a failure (SecretStoreError), never "none stored", and is never deleted or replaced unseen.
class LibsecretSecretStore final : public Support::SecretStore {
public:
    // The schema name every item carries.
    static constexpr std::string_view schemaName = "com.corvelle.Secret";

    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    void write(std::string_view service, std::string_view account, std::string_view secret) override;
    void remove(std::string_view service, std::string_view account) override;
};

} // namespace Platform
