#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Support/Date.h"

namespace AppCore {

// The companion's single identity, as its store table holds it; copied and compared as a
// whole value.
struct GhostIdentityRow {
    // The given name; absent until the user names the companion.
    std::optional<std::string> name;
    // When the identity was first created.
    Support::Date adoptedAt;
    // The user's last seen activity.
    Support::Date lastActivityAt;
    // The skin worn; "skin_common" for a new identity.
    std::string equippedSkinID;
    // When the naming was skipped.
    std::optional<Support::Date> baptismSkippedAt;
    bool dormant = false;

    bool operator==(const GhostIdentityRow&) const = default;
};

// One skin the user owns.
struct OwnedSkin {
    // Unique among owned skins.
    std::string skinID;
    // Time of the first grant.
    Support::Date unlockedAt;
    // Told with the unlock.
    std::optional<std::string> storyContext;

    bool operator==(const OwnedSkin&) const = default;
};

// One mission's progress.
struct MissionRow {
    // The mission id; unique.
    std::string mID;
    std::int64_t progress = 0;
    // The mission engine's own progress data.
    std::optional<std::string> progressMeta;
    // Absent while the mission is open.
    std::optional<Support::Date> completedAt;
    // At most one row is pinned.
    bool pinned = false;

    bool operator==(const MissionRow&) const = default;
};

// One queued ceremony.
struct QueuedCeremony {
    // The queue id the store gives, in enqueue order.
    std::int64_t id = 0;
    // The ceremony's identifier, beginning with "cer_".
    std::string cerID;
    std::optional<std::string> payload;
    // Time of enqueueing.
    Support::Date createdAt;

    bool operator==(const QueuedCeremony&) const = default;
};

} // namespace AppCore
