#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GoogleKit/GoogleConnection.h"
#include "Support/KeyringItem.h"
#include "Support/SecretStore.h"

namespace GoogleKit {

// A store of one opaque blob, the encoded connection. None of its operations reports a failure:
// a store that cannot be read reads as holding nothing. Any thread may call it; each store
// serialises its own operations.
class GoogleSecretStore {
public:
    using Blob = std::string;
    // Decides from the stored blob (none when nothing is) whether a conditional write goes
    // ahead. Called with the store's lock held: it must only look at the blob.
    using Condition = std::function<bool(const std::optional<Blob>& stored)>;

    virtual ~GoogleSecretStore() = default;

    virtual std::optional<Blob> read() = 0;
    virtual void write(const Blob& blob) = 0;
    virtual void remove() = 0;
    // One compare-and-write under the store's lock: when `condition` holds for the stored blob,
    // writes `replacement` (removes the blob when it is none) and returns true.
    virtual bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) = 0;
};

// The connection for the life of the process only.
class MemoryGoogleSecretStore final : public GoogleSecretStore {
public:
    explicit MemoryGoogleSecretStore(std::optional<Blob> data = std::nullopt);

    std::optional<Blob> read() override;
    void write(const Blob& blob) override;
    void remove() override;
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override;

private:
    std::mutex lock_;
    std::optional<Blob> data_;
};

// The connection as one item of the desktop's keyring, identified by (`service`, `account`):
// the program uses "com.corvelle.google" and the login name. Every keyring call is a D-Bus round
// trip, so the store keeps a written-through copy of what it last read or wrote: after the first
// successful read, reads answer from the copy and never wait on the keyring. A failed keyring
// call is swallowed with one log line naming the operation, never the blob, and drops the copy.
class KeychainGoogleTokenStore final : public GoogleSecretStore {
public:
    static constexpr const char* defaultService = "com.corvelle.google";

    KeychainGoogleTokenStore(
        std::shared_ptr<Support::SecretStore> secrets, std::string account, std::string service = defaultService);

    const std::string& service() const { return item_.service(); }
    const std::string& account() const { return item_.account(); }

    std::optional<Blob> read() override { return item_.read(); }
    void write(const Blob& blob) override { item_.write(blob); }
    void remove() override { item_.remove(); }
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override
    {
        return item_.replaceIf(condition, replacement);
    }

    // Whether a read would answer from the copy (no keyring call).
    bool holdsCopy() const { return item_.holdsCopy(); }

private:
    Support::KeyringItem item_;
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
