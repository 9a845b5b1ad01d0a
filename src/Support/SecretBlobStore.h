#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Support/KeyringItem.h"
#include "Support/SecretStore.h"

namespace Support {

// A store of one opaque blob (an encoded session, a connection's tokens): it knows nothing of what
// the blob holds. None of its operations throws: `read` answers none both when nothing is stored
// and when the store could not be read, and `readReporting` tells the two apart. Any thread may
// call it; each store serialises its own operations.
class SecretBlobStore {
public:
    using Blob = KeyringItem::Blob;
    // What a read found: the blob or none stored, or (`failed`) that the store could not be read
    // (a locked or unreachable keyring), in which case whether a blob is stored is not known.
    using Reading = KeyringItem::Reading;
    // Decides, from the blob stored now (none when nothing is), whether a conditional write goes
    // ahead. Called with the store's lock held: it must only look at the blob.
    using Condition = KeyringItem::Condition;

    virtual ~SecretBlobStore() = default;

    virtual std::optional<Blob> read() = 0;
    // A store that can always be read has only `read`.
    virtual Reading readReporting() { return { read() }; }
    virtual void write(const Blob& blob) = 0;
    virtual void remove() = 0;

    // One compare-and-write under the store's lock: when `condition` holds for the stored blob,
    // writes `replacement` (or removes the blob when it is none) and returns true; otherwise
    // changes nothing and returns false. A stored blob that cannot be read is never replaced:
    // `condition` is not asked. A refresh that finishes after a sign-out or another sign-in uses
    // it so that it never writes over the newer state.
    virtual bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) = 0;
};

// The blob for the life of the process only: for tests and the smoke run.
class MemorySecretBlobStore final : public SecretBlobStore {
public:
    explicit MemorySecretBlobStore(std::optional<Blob> initial = std::nullopt);

    std::optional<Blob> read() override;
    void write(const Blob& blob) override;
    void remove() override;
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override;

private:
    std::mutex lock_;
    std::optional<Blob> data_;
};

// The blob as one item of the desktop's keyring, identified by (`service`, `account`), kept with
// a written-through copy (`KeyringItem`): after the first successful read reads never wait on the
// keyring; a keyring that could not be read leaves no copy, so the next read asks it again. A
// failed keyring call is logged once under `logName`, never with the blob.
class KeyringSecretBlobStore : public SecretBlobStore {
public:
    KeyringSecretBlobStore(
        std::shared_ptr<SecretStore> secrets, std::string service, std::string account, std::string logName);

    const std::string& service() const { return item_.service(); }
    const std::string& account() const { return item_.account(); }

    std::optional<Blob> read() override { return item_.read(); }
    Reading readReporting() override { return item_.readReporting(); }
    void write(const Blob& blob) override { item_.write(blob); }
    void remove() override { item_.remove(); }
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override
    {
        return item_.replaceIf(condition, replacement);
    }

    // Whether a read would answer from the copy (no keyring call).
    bool holdsCopy() const { return item_.holdsCopy(); }

private:
    KeyringItem item_;
};

} // namespace Support
