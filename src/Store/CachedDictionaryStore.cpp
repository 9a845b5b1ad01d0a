#include "Store/CachedDictionaryStore.h"

#include <exception>
#include <utility>

#include "Support/Log.h"

namespace Store {

CachedDictionaryStore::CachedDictionaryStore(std::shared_ptr<DictionaryStore> store)
    : store_(std::move(store))
{
    refresh();
}

std::vector<AppCore::DictionaryEntry> CachedDictionaryStore::dictionaryEntries()
{
    std::lock_guard lock(mutex_);
    return entries_;
}

void CachedDictionaryStore::saveDictionaryEntry(const AppCore::DictionaryEntry& entry)
{
    store_->saveDictionaryEntry(entry);
    refresh();
}

void CachedDictionaryStore::deleteDictionaryEntry(const std::string& id)
{
    store_->deleteDictionaryEntry(id);
    refresh();
}

void CachedDictionaryStore::markDictionaryApplied(const std::string& id)
{
    store_->markDictionaryApplied(id);
    refresh();
}

void CachedDictionaryStore::rejectCorrection(const std::optional<std::string>& wrong, const std::string& right)
{
    store_->rejectCorrection(wrong, right);
    refresh();
}

bool CachedDictionaryStore::refresh()
{
    std::lock_guard serial(refreshing_);
    std::vector<AppCore::DictionaryEntry> entries;
    try {
        entries = store_->dictionaryEntries();
    } catch (const std::exception& error) {
        Support::Log::error(
            "Corvelle store: dictionary read failed, keeping the entries read before: {}", error.what());
        return false;
    }
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
    return true;
}

} // namespace Store
