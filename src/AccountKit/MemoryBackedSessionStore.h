#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "AccountKit/SessionSecretStore.h"

namespace AccountKit {

// The session store the program signs in with: the keyring's item (`keyring`), and, when the
// keyring does not take a write (a locked collection), the session kept in memory for the life of
// the process, so that the user stays signed in and every reader finds the session signed in
// with. A later write or delete the keyring takes ends the memory copy. `onHeldInMemory` is told
// the first time a session is kept in memory only (it will not survive a restart); it is called
// on the writer's thread with no lock held. Any thread; the operations are serialised.
class MemoryBackedSessionStore final : public SessionSecretStore {
public:
    MemoryBackedSessionStore(std::shared_ptr<SessionSecretStore> keyring, std::function<void()> onHeldInMemory);

    std::optional<Blob> read() override;
    Reading readReporting() override;
    void write(const Blob& blob) override;
    void remove() override;
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override;

    // Whether the session (or its removal) is known to this process only.
    bool heldInMemory() const;

private:
    // Puts `blob` (none: removes) into the keyring and reads it back; keeps it in memory when
    // the keyring does not hold it then. True when the memory copy is new. Lock held.
    bool storeLocked(const std::optional<Blob>& blob);

    std::shared_ptr<SessionSecretStore> keyring_;
    std::function<void()> onHeldInMemory_;
    mutable std::mutex lock_;
    // Outer: whether the memory copy stands for the store; inner: the session (none: removed).
    std::optional<std::optional<Blob>> held_;
    bool told_ = false;
};

} // namespace AccountKit
