#include "Store/CachedFlagStore.h"

#include <exception>
#include <utility>

#include "Support/Log.h"

namespace Store {

CachedFlagStore::CachedFlagStore(std::shared_ptr<ModeStore> store)
    : store_(std::move(store))
{
    load();
}

void CachedFlagStore::load()
{
    try {
        auto keys = store_->setFlagKeys();
        std::lock_guard lock(mutex_);
        flags_ = std::set<std::string>(keys.begin(), keys.end());
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle store: flags could not be listed: {}", error.what());
    }
}

bool CachedFlagStore::isKept() const
{
    std::lock_guard lock(mutex_);
    return flags_.has_value();
}

void CachedFlagStore::saveMode(const AppCore::Mode& mode)
{
    store_->saveMode(mode);
}

void CachedFlagStore::deleteMode(const std::string& id)
{
    store_->deleteMode(id);
}

std::vector<AppCore::Mode> CachedFlagStore::userModes()
{
    return store_->userModes();
}

void CachedFlagStore::setAppMapping(const std::string& bundleID, const std::string& modeID)
{
    store_->setAppMapping(bundleID, modeID);
}

void CachedFlagStore::removeAppMapping(const std::string& bundleID)
{
    store_->removeAppMapping(bundleID);
}

std::map<std::string, std::string> CachedFlagStore::appMappings()
{
    return store_->appMappings();
}

bool CachedFlagStore::isFlagSet(const std::string& key)
{
    {
        std::lock_guard lock(mutex_);
        if (flags_) {
            return flags_->contains(key);
        }
    }
    return store_->isFlagSet(key);
}

void CachedFlagStore::setFlag(const std::string& key)
{
    std::lock_guard writing(writing_);
    store_->setFlag(key);
    committed({}, key);
}

void CachedFlagStore::clearFlag(const std::string& key)
{
    std::lock_guard writing(writing_);
    store_->clearFlag(key);
    committed({ key }, std::nullopt);
}

void CachedFlagStore::writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set)
{
    std::lock_guard writing(writing_);
    store_->writeFlags(clear, set);
    committed(clear, set);
}

std::vector<std::string> CachedFlagStore::setFlagKeys()
{
    {
        std::lock_guard lock(mutex_);
        if (flags_) {
            return { flags_->begin(), flags_->end() };
        }
    }
    return store_->setFlagKeys();
}

void CachedFlagStore::committed(const std::vector<std::string>& clear, const std::optional<std::string>& set)
{
    {
        std::lock_guard lock(mutex_);
        if (flags_) {
            for (const auto& key : clear) {
                flags_->erase(key);
            }
            if (set) {
                flags_->insert(*set);
            }
            return;
        }
    }
    load();
}

} // namespace Store
