#pragma once

#include <cstdio>
#include <string>

namespace TestSupport {

// What a shell command writes to its standard output, whole; empty when it cannot be started.
inline std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return output;
}

} // namespace TestSupport
