#pragma once

#include <optional>
#include <string>
#include <vector>

#include <AppCore/DictionaryEntry.h>

namespace Store {

// The personal dictionary. Every operation is synchronous and throws the implementation's
// error on failure.
class DictionaryStore {
public:
    virtual ~DictionaryStore() = default;

    // Every entry, rejected ones included: creation time ascending, then id ascending.
    virtual std::vector<AppCore::DictionaryEntry> dictionaryEntries() = 0;
    // Inserts the entry or replaces every field of the entry with the same id.
    virtual void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) = 0;
    // Removes the entry; an unknown id is no error.
    virtual void deleteDictionaryEntry(const std::string& id) = 0;
    // One more application of the entry, last used now; an unknown id changes nothing.
    virtual void markDictionaryApplied(const std::string& id) = 0;
    // Records a turned-down correction pair. The first entry whose pair equals it ignoring case
    // (an absent wrong form matching only an absent one) is marked rejected, and a repeated
    // rejection counts one more sighting; with no such entry a new, already rejected one is
    // added. Read and write are one step.
    virtual void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) = 0;
};

} // namespace Store
