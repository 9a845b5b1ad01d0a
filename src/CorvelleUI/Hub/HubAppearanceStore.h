#pragma once

#include <memory>
#include <string_view>

#include "CorvelleUI/Hub/HubSection.h"
#include "Store/ModeStore.h"

namespace CorvelleUI {

// The hub's appearance as flags of the store's flag table: "hub.appearance.day" or
// "hub.appearance.night" set, neither for the automatic choice. A read that fails counts as an
// unset flag, so a broken store loads as automatic. A save is one grouped write of both flags:
// it answers whether it committed, and one that failed leaves both as they were. Blocks on the
// store: callers run it off the UI thread, or once at launch.
struct HubAppearanceStore {
    static constexpr std::string_view dayKey = "hub.appearance.day";
    static constexpr std::string_view nightKey = "hub.appearance.night";

    std::shared_ptr<Store::ModeStore> store;

    // Day wins when both flags are set.
    HubAppearance load() const;
    // False without a store, or when the write failed (logged).
    bool save(HubAppearance appearance) const;
};

} // namespace CorvelleUI
