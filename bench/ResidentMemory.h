#pragma once

#include <fstream>
#include <initializer_list>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>

#include <malloc.h>

// A field of /proc/self/status given in kB ("VmHWM:"), in megabytes; throws when it is missing.
inline double statusMB(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

// Hands freed memory back and makes the peak the present resident size, so that the next reading
// of VmHWM shows what the work in between added.
inline double resetPeakMB()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMB("VmHWM:");
}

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

// Another process's memory in megabytes: resident (VmRSS), file-backed (RssFile), anonymous
// (RssAnon) and its proportional share (Pss of smaps_rollup, which splits each shared page among
// the processes that map it). Fields it cannot read stay 0.
struct ProcessMemory {
    double residentMB = 0;
    double fileMB = 0;
    double anonymousMB = 0;
    double pssMB = 0;
};

inline ProcessMemory processMemory(int pid)
{
    ProcessMemory memory;
    const std::string folder = "/proc/" + std::to_string(pid) + "/";
    const auto read = [](const std::string& path, std::initializer_list<std::pair<const char*, double*>> fields) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            for (const auto& [name, into] : fields) {
                if (line.rfind(name, 0) == 0) {
                    *into = std::stod(line.substr(std::char_traits<char>::length(name))) / 1024.0;
                }
            }
        }
    };
    read(folder + "status",
        { { "VmRSS:", &memory.residentMB }, { "RssFile:", &memory.fileMB }, { "RssAnon:", &memory.anonymousMB } });
    read(folder + "smaps_rollup", { { "Pss:", &memory.pssMB } });
    return memory;
}
