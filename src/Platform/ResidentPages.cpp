#include "Platform/ResidentPages.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/mman.h>

#ifndef MADV_PAGEOUT
#define MADV_PAGEOUT 21
#endif

namespace Platform {

int pageOutFileMappings(const std::function<bool(std::string_view file)>& chosen)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int advised = 0;
    while (std::getline(maps, line)) {
        // start-end perms offset device inode [path]
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        const auto dash = range.find('-');
        if (dash == std::string::npos || permissions.size() < 4 || path.empty() || path.front() != '/'
            || inode == "0" || permissions[1] == 'w') {
            continue;
        }
        if (!chosen(path)) {
            continue;
        }
        const auto start = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (end > start
            && ::madvise(reinterpret_cast<void*>(static_cast<std::uintptr_t>(start)), end - start, MADV_PAGEOUT) == 0) {
            ++advised;
        }
    }
    return advised;
}

} // namespace Platform
