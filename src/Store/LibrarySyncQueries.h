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

} // namespace Store
