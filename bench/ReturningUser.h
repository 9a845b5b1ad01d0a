#pragma once

#include <filesystem>

#include "Store/SQLiteStore.h"

namespace Bench {

// Makes the program's library under `dataHome` (its XDG_DATA_HOME) that of a returning user: the
// first-run tour is done. A new user's first start opens the hub with the tour over it, which
// loads the views and takes the keyboard focus before anything is measured.
inline void seedReturningUser(const std::filesystem::path& dataHome)
{
    const auto library = dataHome / "Corvelle";
    std::filesystem::create_directories(library);
    std::filesystem::permissions(library, std::filesystem::perms::owner_all);
    Store::SQLiteStore((library / "quorrel.sqlite").string()).setSetting("1", "onboarding.done.local");
}

} // namespace Bench
