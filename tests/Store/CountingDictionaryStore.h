#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppCore/DictionaryEntry.h"
#include "Store/DictionaryStore.h"
#include "Store/MemoryStore.h"

namespace StoreTesting {

// A dictionary in memory that counts its reads and can be made to fail them, for the code that
// must not read the dictionary's table at the wrong moment.
class CountingDictionaryStore final : public Store::DictionaryStore {
public:
    std::vector<AppCore::DictionaryEntry> dictionaryEntries() override
    {
        ++reads;
        if (failReads) {
            throw std::runtime_error("disk I/O error");
        }
        return memory->dictionaryEntries();
    }
    void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) override { memory->saveDictionaryEntry(entry); }
    void deleteDictionaryEntry(const std::string& id) override { memory->deleteDictionaryEntry(id); }
    void markDictionaryApplied(const std::string& id) override { memory->markDictionaryApplied(id); }
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override
    {
        memory->rejectCorrection(wrong, right);
    }

    std::shared_ptr<Store::MemoryStore> memory = std::make_shared<Store::MemoryStore>();
    int reads = 0;
    bool failReads = false;
};

inline AppCore::DictionaryEntry vocabularyEntry(std::string id, std::string right)
{
    return AppCore::DictionaryEntry(std::move(id), std::nullopt, std::move(right),
        AppCore::DictionaryEntry::Kind::vocab, AppCore::DictionaryEntry::Source::manual, 0, 0, false, false,
        Support::Date(), std::nullopt);
}

} // namespace StoreTesting
