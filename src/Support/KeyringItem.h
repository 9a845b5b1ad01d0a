#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "Support/SecretStore.h"

namespace Support {

// One item of the desktop's keyring, identified by (`service`, `account`), holding one opaque
// blob. Every operation runs under the item's lock; the keyring call happens while it is held.
//
// Every keyring call is a D-Bus round trip, so the item keeps a copy of the blob it last read or
// wrote, written through: after the first successful read, reads answer from the copy, side by
// side, and never wait on the keyring. A failed keyring call is swallowed with one log line that
// names the item (`logName`) and the operation, never the blob; it drops the copy, so the next
// read shows what the keyring really holds. A keyring that cannot be read (locked, or not
// answering) is not a keyring holding nothing: no copy is kept from a failed read, the next read
// asks the keyring again, and no conditional write goes ahead over a blob that could not be read.
class KeyringItem {
public:
    using Blob = std::string;
    // What a read found: the blob or none stored, or (`failed`) that the keyring did not answer,
    // in which case `blob` is none and whether anything is stored is not known.
    struct Reading {
        std::optional<Blob> blob;
        bool failed = false;
    };
    // Decides, from the blob stored now (none when nothing is), whether a conditional write goes
    // ahead. Called with the item's lock held: it must only look at the blob.
    using Condition = std::function<bool(const std::optional<Blob>& stored)>;

    KeyringItem(std::shared_ptr<SecretStore> secrets, std::string service, std::string account, std::string logName);
    KeyringItem(const KeyringItem&) = delete;
    KeyringItem& operator=(const KeyringItem&) = delete;

    const std::string& service() const { return service_; }
    const std::string& account() const { return account_; }

    // The blob, or none when nothing is stored or the keyring could not be read.
    std::optional<Blob> read() { return readReporting().blob; }
    Reading readReporting();
    void write(const Blob& blob);
    void remove();
    // One compare-and-write under the lock: when `condition` holds for the stored blob, writes
    // `replacement` (or removes the blob when it is none) and returns true. When the stored blob
    // cannot be read, `condition` is not asked and nothing is written.
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement);

    // Whether a read would answer from the copy (no keyring call).
    bool holdsCopy() const;

private:
    Reading readLocked();
    void writeLocked(const std::optional<Blob>& blob);

    std::shared_ptr<SecretStore> secrets_;
    const std::string service_;
    const std::string account_;
    const std::string logName_;
    // Readers of a known copy share it; everything else holds it alone.
    mutable std::shared_mutex lock_;
    // Outer: whether the keyring's content is known; inner: that content.
    std::optional<std::optional<Blob>> copy_;
};

} // namespace Support
