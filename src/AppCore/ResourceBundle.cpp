#include "AppCore/ResourceBundle.h"

#include <cstdlib>
#include <system_error>

#include "Support/Log.h"

#ifndef CORVELLE_SOURCE_RESOURCES
#error "CORVELLE_SOURCE_RESOURCES must name the source tree's resources folder"
#endif

namespace AppCore {

namespace fs = std::filesystem;

std::vector<fs::path> ResourceBundle::candidates(const std::optional<fs::path>& override, const fs::path& executable)
{
    std::vector<fs::path> places;
    if (override && !override->empty())
        places.push_back(*override);
    if (!executable.empty()) {
        fs::path directory = executable.parent_path();
        places.push_back(directory / "resources");
        places.push_back((directory / ".." / "share" / "corvelle" / "resources").lexically_normal());
    }
    places.push_back(fs::path(CORVELLE_SOURCE_RESOURCES));
    return places;
}

std::optional<fs::path> ResourceBundle::firstFolder(const std::vector<fs::path>& places)
{
    for (const auto& place : places) {
        std::error_code error;
        if (fs::is_directory(place, error))
            return place;
    }
    return std::nullopt;
}

const fs::path& ResourceBundle::folder()
{
    // A function-local static: located once, thread-safe, kept until exit.
    static const fs::path located = [] {
        std::optional<fs::path> override;
        if (const char* value = std::getenv("CORVELLE_RESOURCES"))
            override = fs::path(value);
        std::error_code error;
        fs::path executable = fs::read_symlink("/proc/self/exe", error);
        if (error)
            executable.clear();
        auto found = firstFolder(candidates(override, executable));
        if (!found) {
            Support::Log::error("unable to find bundle named Corvelle_AppCore");
            std::abort();
        }
        return *found;
    }();
    return located;
}

} // namespace AppCore
