#pragma once

#include <optional>
#include <string>

#include "Support/Date.h"

namespace Store {

// The companion's name as library sync sees it: one more synchronised value with its own
// change time. An `updatedAt` of 0 seconds since 1970 means the change time is unknown.
struct GhostNameForSync {
    std::optional<std::string> ghostName;
    Support::Date updatedAt;

    bool operator==(const GhostNameForSync&) const = default;
};

// The synchronised tables that keep change times and tombstones of their own.
enum class SyncTable { recordings, conversations, messages, folders, dictionary };
// "recordings", "conversations", "messages", "folders", "dictionary": the table's name in the
// tombstone queue.
const char* queueName(SyncTable table);

// A local row with its local change time, the time that travels as its change time.
template <class Record> struct SyncChange {
    Record record;
    Support::Date changedAt;

    bool operator==(const SyncChange&) const = default;
};

// A chat or note folder ("chat" or "note") with its local change time.
struct SyncFolder {
    std::string id;
    std::string scope;
    std::string name;
    Support::Date createdAt;
    Support::Date changedAt;

    bool operator==(const SyncFolder&) const = default;
};

// A row the backend accepted, with the change time it was sent with; `scope` names a folder's
// table.
struct SentChange {
    std::string id;
    std::string scope;
    Support::Date changedAt;
};

// One row named by its id; `scope` names a folder's table ("note", else chat).
struct SyncKey {
    std::string id;
    std::string scope;
};

// A deletion made here that the backend does not have yet.
struct SyncTombstone {
    SyncTable table = SyncTable::recordings;
    std::string id;
    std::optional<std::string> scope;
    Support::Date deletedAt;

    bool operator==(const SyncTombstone&) const = default;
};

} // namespace Store
