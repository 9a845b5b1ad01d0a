#include "Platform/ResidentPages.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>

#ifndef MADV_PAGEOUT
#define MADV_PAGEOUT 21
#endif

namespace Platform {

namespace {

struct FileMapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string path;
    bool readOnly = false;
    // Pages of the mapping the process has its own copies of (written before the mapping was made
    // read-only, as the loader does with a library's relocated data): those exist nowhere else.
    long anonymousKB = -1;
};

bool isMappingHeader(const std::string& line)
{
    const auto dash = line.find('-');
    return dash != std::string::npos && dash > 0 && std::isxdigit(static_cast<unsigned char>(line[0]))
        && line.find(' ') > dash;
}

std::vector<FileMapping> fileMappings()
{
    std::ifstream smaps("/proc/self/smaps");
    std::vector<FileMapping> mappings;
    std::string line;
    bool listed = false;
    while (std::getline(smaps, line)) {
        if (isMappingHeader(line)) {
            // start-end perms offset device inode [path]
            std::istringstream fields(line);
            std::string range, permissions, offset, device, inode, path;
            fields >> range >> permissions >> offset >> device >> inode;
            std::getline(fields >> std::ws, path);
            listed = permissions.size() >= 4 && !path.empty() && path.front() == '/' && inode != "0";
            if (listed) {
                const auto dash = range.find('-');
                FileMapping mapping;
                mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
                mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
                mapping.path = std::move(path);
                mapping.readOnly = permissions[1] != 'w';
                mappings.push_back(std::move(mapping));
            }
        } else if (listed && line.rfind("Anonymous:", 0) == 0) {
            mappings.back().anonymousKB = std::stol(line.substr(10));
        }
    }
    return mappings;
}

} // namespace

int pageOutFileMappings(const std::function<bool(std::string_view file)>& chosen)
{
    int advised = 0;
    for (const auto& mapping : fileMappings()) {
        if (!mapping.readOnly || mapping.end <= mapping.start || !chosen(mapping.path)) {
            continue;
        }
        auto* const start = reinterpret_cast<void*>(mapping.start);
        const auto size = mapping.end - mapping.start;
        // The pages only this process maps leave memory; the kernel leaves those that another
        // program maps too.
        bool given = ::madvise(start, size, MADV_PAGEOUT) == 0;
        // Of those, this process lets go of its own hold; they stay in memory for the others and
        // come back from there at the next use. Only where the mapping has no pages of its own:
        // letting go of one of those would bring back the file's bytes in place of what was
        // written.
        if (mapping.anonymousKB == 0) {
            given = ::madvise(start, size, MADV_DONTNEED) == 0 || given;
        }
        if (given) {
            ++advised;
        }
    }
    return advised;
}

} // namespace Platform
