#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppCore/CompanionRows.h"
#include "CharacterKit/CeremonyID.h"
#include "Store/CompanionStores.h"
#include "Support/Date.h"

namespace CharacterKit {

// The one owner of the companion's ceremony queue (kept in the store): appends ceremonies,
// picks the next to play, marks them played (logging "ev_ceremony_played" with the waiting
// time) and tells its owner when the queue turns from empty to waiting or back.
//
// Called on the main thread only; no lock. Nothing throws: store failures are logged or
// answered with the last known state. `onPendingChanged` runs synchronously on the caller's
// thread and may call back into the director.
class CeremonyDirector {
public:
    using Now = std::function<Support::Date()>;
    using PendingChanged = std::function<void(bool)>;
    // The ceremony to play next and the other unplayed ones, in queue order.
    using Pending = std::pair<AppCore::QueuedCeremony, std::vector<AppCore::QueuedCeremony>>;

    // `events` may be null (nothing is logged). Reads the queue once for the initial state
    // (no ceremony waiting when the read fails).
    CeremonyDirector(
        std::shared_ptr<Store::CeremonyQueueStore> queue, std::shared_ptr<Store::EventLog> events, Now now);
    CeremonyDirector(const CeremonyDirector&) = delete;
    CeremonyDirector& operator=(const CeremonyDirector&) = delete;

    // Called with the new value whenever the waiting state changes; absent at first.
    PendingChanged onPendingChanged;

    // Whether an unplayed ceremony waits now; the last known value when the queue cannot be read.
    bool hasPending() const;
    void enqueue(CeremonyID id, const std::optional<std::string>& payload);
    // The highest-priority unplayed ceremony (the oldest among equals; unknown ids last) with
    // all the others; none when nothing waits or the queue cannot be read.
    std::optional<Pending> pendingCeremonies() const;
    // Marks the queue row played even when it is not (or no longer) waiting.
    void markPlayed(std::int64_t queueID);

private:
    std::optional<std::vector<AppCore::QueuedCeremony>> unplayed() const;
    void reevaluatePending();

    std::shared_ptr<Store::CeremonyQueueStore> queue_;
    std::shared_ptr<Store::EventLog> events_;
    Now now_;
    bool lastPending_ = false;
};

} // namespace CharacterKit
