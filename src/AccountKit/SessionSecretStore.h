#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace AccountKit {

// A store of one opaque blob: the encoded session. It knows nothing of sessions. None of its
// operations throws: `read` answers none both when nothing is stored and when the store could
// not be read, and `readReporting` tells the two apart. Any thread may call it; each store
// serialises its own operations.
class SessionSecretStore {
public:
    using Blob = std::string;
    // What a read found: the blob or none stored, or (`failed`) that the store could not be read
    // (a locked or unreachable keyring), in which case whether a session is stored is not known.
    struct Reading {
        std::optional<Blob> blob;
        bool failed = false;
    };
    // Decides, from the blob stored now (none when nothing is), whether a conditional write goes
    // ahead. Called with the store's lock held: it must only look at the blob.
    using Condition = std::function<bool(const std::optional<Blob>& stored)>;

    virtual ~SessionSecretStore() = default;

    virtual std::optional<Blob> read() = 0;
    // A store that can always be read has only `read`.
    virtual Reading readReporting() { return { read() }; }
    virtual void write(const Blob& blob) = 0;
    virtual void remove() = 0;

    // One compare-and-write under the store's lock: when `condition` holds for the stored blob,
    // writes `replacement` (or removes the blob when it is none) and returns true; otherwise
    // changes nothing and returns false. A stored blob that cannot be read is never replaced:
    // `condition` is not asked. A refresh that finishes after a sign-out or another
    // user's sign-in uses it so that it never writes over the newer state.
    virtual bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) = 0;
};

// The session for the life of the process only: a drop-in store for tests and the smoke run.
class MemorySessionSecretStore final : public SessionSecretStore {
public:
    explicit MemorySessionSecretStore(std::optional<Blob> initial = std::nullopt);

    std::optional<Blob> read() override;
    void write(const Blob& blob) override;
    void remove() override;
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override;

private:
    std::mutex lock_;
    std::optional<Blob> data_;
};

} // namespace AccountKit
