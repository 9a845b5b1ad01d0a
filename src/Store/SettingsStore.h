#pragma once

#include <optional>
#include <string>

namespace Store {

// Keys of the database's settings that other parts of the program share.
namespace SettingsKeys {
inline constexpr const char* ghostNameUpdatedAt = "library.meta.ghost_name.updated_at";
inline constexpr const char* librarySyncCursors = "library.sync.cursors";
inline constexpr const char* deviceID = "device.id";
} // namespace SettingsKeys

// A plain key-value table. Every operation is synchronous and throws the implementation's
// error on failure.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value stored under the key, or nothing.
    virtual std::optional<std::string> setting(const std::string& key) = 0;
    // Stores the value under the key, replacing an earlier one. Note the order: value first.
    virtual void setSetting(const std::string& value, const std::string& key) = 0;
    // Removes the key; an absent key is no error.
    virtual void removeSetting(const std::string& key) = 0;
};

} // namespace Store
