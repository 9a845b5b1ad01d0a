#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Store/ModeStore.h"

namespace Store {

// The flags kept in memory in front of the mode store that holds them: a read of a flag looks at
// the kept set and touches no table, so a press and the settings read their flags without
// waiting on the database. A write goes to the store first and changes the kept set only once
// it committed, so the copy never shows a write that failed. Modes and mappings pass through to
// the store unchanged. Every writer of flags goes through this object. Any thread; a write blocks
// on the store (call it off the UI thread), a read never does once the set is kept.
class CachedFlagStore final : public ModeStore {
public:
    // Reads the store's set flags once. When the store cannot list them, each flag read goes to
    // the store itself, until a later write manages to read the list.
    explicit CachedFlagStore(std::shared_ptr<ModeStore> store);

    void saveMode(const AppCore::Mode& mode) override;
    void deleteMode(const std::string& id) override;
    std::vector<AppCore::Mode> userModes() override;
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override;
    void removeAppMapping(const std::string& bundleID) override;
    std::map<std::string, std::string> appMappings() override;
    bool isFlagSet(const std::string& key) override;
    void setFlag(const std::string& key) override;
    void clearFlag(const std::string& key) override;
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override;
    std::vector<std::string> setFlagKeys() override;

    // Whether the set is kept (the store could list its flags).
    bool isKept() const;

private:
    // Reads the store's list into the kept set; a failed read keeps what was there.
    void load();
    // After a committed write: applies it to the kept set, or reads the list when none is kept.
    void committed(const std::vector<std::string>& clear, const std::optional<std::string>& set);

    const std::shared_ptr<ModeStore> store_;
    // Serialises the writes with their updates of the kept set, so that the set follows the
    // store's order of commits.
    std::mutex writing_;
    mutable std::mutex mutex_;
    std::optional<std::set<std::string>> flags_;
};

} // namespace Store
