#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace ChannelsKitTests {

// The process's resident memory and its high-water mark, from /proc/self/status, in bytes.
inline std::size_t statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoul(line.substr(prefix.size())) * 1024;
    return 0;
}

// How far the process's resident memory rose above where it stood when this was made: the
// high-water mark is reset here (clear_refs 5), so the figure is this stretch's own peak.
class PeakMemory {
public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = statusKilobytes("VmRSS");
    }

    std::size_t rise() const
    {
        const auto peak = statusKilobytes("VmHWM");
        return peak > start_ ? peak - start_ : 0;
    }

private:
    std::size_t start_ = 0;
};

} // namespace ChannelsKitTests
