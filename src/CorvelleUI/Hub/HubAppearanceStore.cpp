#include "CorvelleUI/Hub/HubAppearanceStore.h"

#include <exception>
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

template <class Write> void attempt(std::string_view key, Write&& write)
{
    try {
        write();
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle hub: appearance flag write failed key={}: {}", key, error.what());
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

void HubAppearanceStore::save(HubAppearance appearance) const
{
    if (!store) {
        return;
    }
    attempt(dayKey, [&] { store->clearFlag(std::string(dayKey)); });
    attempt(nightKey, [&] { store->clearFlag(std::string(nightKey)); });
    switch (appearance) {
    case HubAppearance::automatic:
        return;
    case HubAppearance::day:
        attempt(dayKey, [&] { store->setFlag(std::string(dayKey)); });
        return;
    case HubAppearance::night:
        attempt(nightKey, [&] { store->setFlag(std::string(nightKey)); });
        return;
    }
}

} // namespace CorvelleUI
