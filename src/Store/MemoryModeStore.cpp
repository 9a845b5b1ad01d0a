#include "Store/MemoryModeStore.h"

#include <algorithm>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "Support/Text.h"

namespace Store {

void MemoryModeStore::saveMode(const AppCore::Mode& mode)
{
    if (mode.scope != AppCore::Mode::Scope::user || AppCore::BuiltinModes::isBuiltinID(mode.id))
        throw ModeStoreError();
    auto stored = mode;
    stored.appMapping.clear();
    std::lock_guard guard(lock);
    modes.insert_or_assign(stored.id, std::move(stored));
}

void MemoryModeStore::deleteMode(const std::string& id)
{
    std::lock_guard guard(lock);
    modes.erase(id);
    std::erase_if(map, [&](const auto& mapping) { return mapping.second == id; });
}

std::vector<AppCore::Mode> MemoryModeStore::userModes()
{
    std::lock_guard guard(lock);
    std::vector<std::pair<std::string, AppCore::Mode>> keyed;
    keyed.reserve(modes.size());
    for (const auto& [id, mode] : modes)
        keyed.emplace_back(Support::Text::lowercased(mode.name), mode);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AppCore::Mode> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, mode] : keyed)
        sorted.push_back(std::move(mode));
    return sorted;
}

void MemoryModeStore::setAppMapping(const std::string& bundleID, const std::string& modeID)
{
    std::lock_guard guard(lock);
    map.insert_or_assign(bundleID, modeID);
}

void MemoryModeStore::removeAppMapping(const std::string& bundleID)
{
    std::lock_guard guard(lock);
    map.erase(bundleID);
}

std::map<std::string, std::string> MemoryModeStore::appMappings()
{
    std::lock_guard guard(lock);
    return map;
}

bool MemoryModeStore::isFlagSet(const std::string& key)
{
    std::lock_guard guard(lock);
    return flags.contains(key);
}

void MemoryModeStore::setFlag(const std::string& key)
{
    std::lock_guard guard(lock);
    flags.insert(key);
}

void MemoryModeStore::clearFlag(const std::string& key)
{
    std::lock_guard guard(lock);
    flags.erase(key);
}

void MemoryModeStore::writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set)
{
    std::lock_guard guard(lock);
    for (const auto& key : clear) {
        flags.erase(key);
    }
    if (set) {
        flags.insert(*set);
    }
}

std::vector<std::string> MemoryModeStore::setFlagKeys()
{
    std::lock_guard guard(lock);
    return { flags.begin(), flags.end() };
}

} // namespace Store
