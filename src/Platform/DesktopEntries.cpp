#include "Platform/DesktopEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace Platform {

namespace {

std::string lowered(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const DesktopEntries& DesktopEntries::shared()
{
    static const DesktopEntries entries;
    return entries;
}

const DesktopEntries::Entry* DesktopEntries::forWindowClass(const std::string& windowClass) const
{
    const auto key = lowered(windowClass);
    if (const auto found = byWindowClass_.find(key); found != byWindowClass_.end()) {
        return &found->second;
    }
    if (const auto found = byId_.find(key); found != byId_.end()) {
        return &found->second;
    }
    return nullptr;
}

const DesktopEntries::Entry* DesktopEntries::forId(const std::string& id) const
{
    const auto found = byId_.find(lowered(id));
    return found != byId_.end() ? &found->second : nullptr;
}

DesktopEntries::DesktopEntries()
{
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (home != nullptr) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = (dataDirs != nullptr && *dataDirs != '\0') ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) {
            folders.emplace_back(std::filesystem::path(dirs.substr(start, end - start)) / "applications");
        }
        start = end + 1;
    }
    // Earlier folders win, as for the desktop itself.
    for (const auto& folder : folders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".desktop") {
                read(it->path());
            }
        }
    }
}

void DesktopEntries::read(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    std::string line;
    bool inMain = false;
    Entry entry { file.stem().string(), {} };
    std::string windowClass;
    while (std::getline(stream, line)) {
        if (line.starts_with('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) {
            continue;
        }
        if (line.starts_with("Name=")) {
            entry.name = line.substr(5);
        } else if (line.starts_with("StartupWMClass=")) {
            windowClass = line.substr(15);
        }
    }
    byId_.try_emplace(lowered(entry.id), entry);
    if (!windowClass.empty()) {
        byWindowClass_.try_emplace(lowered(windowClass), entry);
    }
}

} // namespace Platform
