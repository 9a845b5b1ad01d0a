#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AppCore/Mode.h"
#include "Store/ModeStore.h"

namespace Store {

// User modes, application mappings and flags in process memory: the stand-in for the
// database's `ModeStore` when it cannot be opened (used beside `MemoryStore`). Starts empty
// and persists nothing.
//
// Any thread may call any operation; each holds the store's lock for its whole duration.
// Only `saveMode` fails, with `ModeStoreError`, for a built-in id or a system-scope mode.
class MemoryModeStore final : public ModeStore {
public:
    MemoryModeStore() = default;
    MemoryModeStore(const MemoryModeStore&) = delete;
    MemoryModeStore& operator=(const MemoryModeStore&) = delete;

    void saveMode(const AppCore::Mode& mode) override;
    void deleteMode(const std::string& id) override;
    // Sorted by the name's full Unicode lower-case form, compared as plain text; equal names
    // in id order.
    std::vector<AppCore::Mode> userModes() override;
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override;
    void removeAppMapping(const std::string& bundleID) override;
    std::map<std::string, std::string> appMappings() override;
    bool isFlagSet(const std::string& key) override;
    void setFlag(const std::string& key) override;
    void clearFlag(const std::string& key) override;
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override;
    std::vector<std::string> setFlagKeys() override;

private:
    std::map<std::string, AppCore::Mode> modes; // by mode id; each with an empty `appMapping`
    std::map<std::string, std::string> map; // bundle id → mode id
    std::set<std::string> flags;
    std::mutex lock; // guards the three collections
};

} // namespace Store
