#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Platform {

// The desktop entries installed for the user and the system ($XDG_DATA_HOME and $XDG_DATA_DIRS,
// each with "applications"), indexed once by what a window can be matched with. Earlier folders
// win, as for the desktop itself.
class DesktopEntries {
public:
    struct Entry {
        std::string id;
        std::string name;
    };

    static const DesktopEntries& shared();

    // By StartupWMClass first, then by file name (without ".desktop", case-insensitive).
    const Entry* forWindowClass(const std::string& windowClass) const;
    const Entry* forId(const std::string& id) const;

private:
    DesktopEntries();
    void read(const std::filesystem::path& file);

    std::map<std::string, Entry> byId_;
    std::map<std::string, Entry> byWindowClass_;
};

} // namespace Platform
