#include "CorvelleUI/Hub/HubAppearanceStore.h"

#include <exception>
#include <optional>
#include <string>

#include "Support/Log.h"

namespace CorvelleUI {
namespace {

bool isSet(Store::ModeStore& store, std::string_view key)
{
    try {
        return store.isFlagSet(std::string(key));
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle hub: appearance flag read failed key={}: {}", key, error.what());
        return false;
    }
}

} // namespace

HubAppearance HubAppearanceStore::load() const
{
    if (!store) {
        return HubAppearance::automatic;
    }
    if (isSet(*store, dayKey)) {
        return HubAppearance::day;
    }
    if (isSet(*store, nightKey)) {
        return HubAppearance::night;
    }
    return HubAppearance::automatic;
}

bool HubAppearanceStore::save(HubAppearance appearance) const
{
    if (!store) {
        return false;
    }
    std::optional<std::string> set;
    if (appearance == HubAppearance::day) {
        set = std::string(dayKey);
    } else if (appearance == HubAppearance::night) {
        set = std::string(nightKey);
    }
    try {
        store->writeFlags({ std::string(dayKey), std::string(nightKey) }, set);
        return true;
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle hub: appearance flags write failed: {}", error.what());
        return false;
    }
}

} // namespace CorvelleUI
