#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <AppCore/CompanionRows.h>
#include <Support/Date.h>

namespace Store {

// The companion's progression state and its local event log. Every operation is synchronous,
// may block on the store's serial path, and throws the implementation's error on failure
// (SQLiteStore::StoreError for the database).

// The single identity row of the companion.
class IdentityStore {
public:
    // Edits the row in place. It runs inside the store's write, on its serial path: it must only
    // change the row it is given and must never call the store.
    using IdentityChange = std::function<void(AppCore::GhostIdentityRow&)>;

    virtual ~IdentityStore() = default;

    // The row, created first when the store has none: no name, adoption and activity both now,
    // skin "skin_common", no skipped naming, not dormant. An existing row is returned unchanged.
    virtual AppCore::GhostIdentityRow loadIdentity() = 0;
    // Reads the row (creating it as loadIdentity does), applies `change` and writes every field
    // back, all in one write.
    virtual void saveIdentity(const IdentityChange& change) = 0;
};

// The skins the user owns; a granted skin is never removed.
class SkinStateStore {
public:
    virtual ~SkinStateStore() = default;

    // Oldest unlock first; equal unlock times in skin id order.
    virtual std::vector<AppCore::OwnedSkin> ownedSkins() = 0;
    // Owned since now. A skin already owned keeps its first unlock time and story context.
    virtual void grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext) = 0;
};

// Progress of each mission; rows are never deleted.
class MissionStore {
public:
    virtual ~MissionStore() = default;

    // Every stored row, mission id ascending.
    virtual std::vector<AppCore::MissionRow> missions() = 0;
    // Inserts the row or replaces every field of the row with the same mission id.
    virtual void saveMission(const AppCore::MissionRow& row) = 0;
    // Unpins every mission, then pins the one given (if it has a row), as one step: at most one
    // mission is ever pinned. With no id the call only unpins.
    virtual void pinMission(const std::optional<std::string>& missionID) = 0;
};

// Ceremonies waiting to be played; entries stay after they are played.
class CeremonyQueueStore {
public:
    virtual ~CeremonyQueueStore() = default;

    // The entries not yet played, in the order they were queued (ascending queue id).
    virtual std::vector<AppCore::QueuedCeremony> pendingCeremonies() = 0;
    // Appends a pending entry queued now with a new queue id; the same ceremony may be queued
    // more than once.
    virtual void enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload) = 0;
    // Stamps the entry as played now (again, when it was played before); an unknown id changes
    // nothing.
    virtual void markCeremonyPlayed(std::int64_t queueID) = 0;
};

// One event of the local log.
struct LoggedEvent {
    std::string name;
    std::map<std::string, std::string> props;
    Support::Date at;

    bool operator==(const LoggedEvent&) const = default;
};

// Named local events with text properties ("ev_hub_opened", "ev_skin_unlocked", ...).
class EventLog {
public:
    virtual ~EventLog() = default;

    // Records the event at now.
    virtual void logEvent(const std::string& name, const std::map<std::string, std::string>& props) = 0;
    // At most `limit` (zero or more) of the most recent events, only those called `name` when
    // it is given. The database returns them newest first (equal times: the one logged last
    // first); the memory store returns the same window in logging order.
    virtual std::vector<LoggedEvent> recentEvents(const std::optional<std::string>& name, std::int64_t limit) = 0;
    // Deletes every event logged strictly before `cutoff`.
    virtual void pruneEvents(Support::Date cutoff) = 0;
};

} // namespace Store
