#pragma once

#include <set>
#include <string>
#include <vector>

namespace CorvelleApp {

// The process's command-line arguments as a set (the executable's path included), read once by
// the entry and handed to the launch.
struct LaunchArguments {
    std::set<std::string> values;

    static LaunchArguments from(int argc, char** argv);

    bool contains(const std::string& argument) const { return values.count(argument) != 0; }
    // "--smoke" or "--headless": run the self-check instead of the application.
    bool wantsSelfCheck() const { return contains("--smoke") || contains("--headless"); }
    // The "voxlet:" URLs given on the command line (a desktop entry's %u), in argument order.
    std::vector<std::string> urls;
};

} // namespace CorvelleApp
