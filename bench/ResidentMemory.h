#pragma once

#include <fstream>
#include <string>

#include <malloc.h>

// This process's resident memory in megabytes (VmRSS of /proc/self/status); 0 when unreadable.
inline double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Where this process's resident memory is, in megabytes: anonymous, file-backed and shared
// memory (RssAnon, RssFile and RssShmem of /proc/self/status), what malloc has handed out and
// not taken back (mallinfo2 over every arena, mapped chunks included), what malloc keeps free
// inside its arenas, and the number of threads.
struct MemorySnapshot {
    double anonymousMB = 0;
    double fileMB = 0;
    double sharedMB = 0;
    double heapInUseMB = 0;
    // Of that, the large blocks malloc maps one by one: their size counts, resident or not.
    double heapMappedMB = 0;
    double heapFreeMB = 0;
    int threads = 0;

    // Anonymous memory malloc does not account for: thread stacks, code compiled at run time,
    // buffers a library maps for itself. A lower bound: part of malloc's free memory, and of its
    // mapped blocks, may not be resident.
    double anonymousOutsideMallocMB() const { return anonymousMB - heapInUseMB - heapFreeMB; }
};

inline MemorySnapshot memorySnapshot()
{
    MemorySnapshot snapshot;
    std::ifstream status("/proc/self/status");
    std::string line;
    const auto field = [&](const char* name, double& into) {
        if (line.rfind(name, 0) == 0) {
            into = std::stod(line.substr(std::char_traits<char>::length(name))) / 1024.0;
        }
    };
    while (std::getline(status, line)) {
        field("RssAnon:", snapshot.anonymousMB);
        field("RssFile:", snapshot.fileMB);
        field("RssShmem:", snapshot.sharedMB);
        if (line.rfind("Threads:", 0) == 0) {
            snapshot.threads = std::stoi(line.substr(8));
        }
    }
    const struct mallinfo2 heap = ::mallinfo2();
    snapshot.heapInUseMB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    snapshot.heapMappedMB = static_cast<double>(heap.hblkhd) / (1024.0 * 1024.0);
    snapshot.heapFreeMB = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
    return snapshot;
}
