#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Support {

// The user's preferences: one JSON object in a file of its own ("settings.json" in the folder
// "Corvelle" under $XDG_CONFIG_HOME, else ~/.config). Read once when built; every change is
// written at once and atomically (a temporary file beside it, then a rename), the folder with
// mode 0700 and the file with mode 0600.
//
// Any thread may call it (one mutex guards the values; a write holds it while the small file is
// written, and calls out to nothing). A file that is there but cannot be read or parsed as an
// object is moved aside, when built, to "settings.json.unreadable-<UTC time>" beside it, so the
// user's values stay on disk for them while this run starts from the defaults (`setAside` says
// where it went); when it cannot be moved, it is left alone and no change of this run is written
// over it. A failed write keeps the value in memory for this run and reports the failure to the
// log.
class UserDefaults {
public:
    static std::filesystem::path defaultPath();

    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file found when built was moved; none when there was none.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

    bool hasValue(const std::string& key) const;
    // The stored Bool; none when the key holds nothing. A number counts as true when not zero,
    // and the strings "1", "true" and "yes" as true, as the desktop's own readers do.
    std::optional<bool> boolValue(const std::string& key) const;
    // The stored string; none when the key holds nothing or something else.
    std::optional<std::string> stringValue(const std::string& key) const;

    // Stores and writes at once; false when the file could not be written.
    bool set(const std::string& key, nlohmann::json value);
    bool remove(const std::string& key);

private:
    bool writeLocked();

    void moveAside();

    std::filesystem::path file_;
    std::optional<std::filesystem::path> setAside_;
    // False when an unreadable file could not be moved: it is not written over.
    bool writable_ = true;
    mutable std::mutex lock_;
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace Support
