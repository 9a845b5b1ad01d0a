#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace AccountKit {

// A store of one opaque blob: the encoded session. It knows nothing of sessions. None of its
// operations reports a failure: a store that cannot be read reads as holding nothing. Any
// thread may call it; each store serialises its own operations.
class SessionSecretStore {
public:
    using Blob = std::string;
    // Decides, from the blob stored now (none when nothing is), whether a conditional write goes
    // ahead. Called with the store's lock held: it must only look at the blob.
    using Condition = std::function<bool(const std::optional<Blob>& stored)>;

    virtual ~SessionSecretStore() = default;

    virtual std::optional<Blob> read() = 0;
    virtual void write(const Blob& blob) = 0;
    virtual void remove() = 0;

    // One compare-and-write under the store's lock: when `condition` holds for the stored blob,
    // writes `replacement` (or removes the blob when it is none) and returns true; otherwise
    // changes nothing and returns false. A refresh that finishes after a sign-out or another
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
