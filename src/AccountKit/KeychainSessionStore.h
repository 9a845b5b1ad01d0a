#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "AccountKit/SessionSecretStore.h"
#include "Support/SecretStore.h"

namespace AccountKit {

// The session as one item of the desktop's keyring, identified by (`service`, `account`): the
// program uses the service "com.corvelle.supabase.session" and the login name as account. Every
// operation runs under the store's lock; the keyring call happens while it is held.
//
// Every keyring call is a D-Bus round trip, so the store keeps a copy of the blob it last read
// or wrote, written through: after the first successful read (which the launch makes off the UI
// thread) reads answer from the copy, side by side, and never wait on the keyring. A failed keyring call is
// swallowed with one log line that names the operation, never the blob; it drops the copy, so
// the next read shows what the keyring really holds.
class KeychainSessionStore final : public SessionSecretStore {
public:
    static constexpr const char* programService = "com.corvelle.supabase.session";

    KeychainSessionStore(std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string account);
    KeychainSessionStore(const KeychainSessionStore&) = delete;
    KeychainSessionStore& operator=(const KeychainSessionStore&) = delete;

    const std::string& service() const { return service_; }
    const std::string& account() const { return account_; }

    std::optional<Blob> read() override;
    void write(const Blob& blob) override;
    void remove() override;
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override;

    // Whether a read would answer from the copy (no keyring call).
    bool holdsCopy() const;

private:
    std::optional<Blob> readLocked();
    void writeLocked(const std::optional<Blob>& blob);

    std::shared_ptr<Support::SecretStore> secrets_;
    const std::string service_;
    const std::string account_;
    // Readers of a known copy share it; everything else holds it alone.
    mutable std::shared_mutex lock_;
    // Outer: whether the keyring's content is known; inner: that content.
    std::optional<std::optional<Blob>> copy_;
};

} // namespace AccountKit
