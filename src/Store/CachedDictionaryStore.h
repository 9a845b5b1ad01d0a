#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Store/DictionaryStore.h"

namespace Store {

// The personal dictionary kept in memory in front of the store that holds it: reading the
// entries copies the kept list and touches no table, so a press reads the dictionary without
// waiting on the store. Every change goes to the store first and the list is then read again from
// it, so after each successful change the kept list equals the store's. The dictionary's writers
// all go through this object. Any thread.
class CachedDictionaryStore final : public DictionaryStore {
public:
    // Reads the store's entries once. A store that cannot be read is read again at the next
    // change; until then the dictionary is empty.
    explicit CachedDictionaryStore(std::shared_ptr<DictionaryStore> store);

    std::vector<AppCore::DictionaryEntry> dictionaryEntries() override;
    void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) override;
    void deleteDictionaryEntry(const std::string& id) override;
    void markDictionaryApplied(const std::string& id) override;
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override;

    // Reads the store's entries into the kept list again, for a change made around this object
    // (the library sync's pulls write the table itself); a failed read keeps the old list and
    // answers false. Blocks on the store: off the UI thread.
    bool refresh();

private:
    std::shared_ptr<DictionaryStore> store_;
    // Serialises the refreshes so that an older read never replaces a newer one.
    std::mutex refreshing_;
    std::mutex mutex_;
    std::vector<AppCore::DictionaryEntry> entries_;
};

} // namespace Store
