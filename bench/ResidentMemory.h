#pragma once

#include <fstream>
#include <string>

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
