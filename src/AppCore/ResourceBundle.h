#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace AppCore {

// The folder of data files the program ships with (skin manifests and textures, and the
// like): "resources" beside the executable in a build tree, "share/corvelle/resources" under
// an install prefix.
class ResourceBundle {
public:
    // The bundle's folder, located on the first call and kept for the life of the process.
    // Places tried, in order: $CORVELLE_RESOURCES when set and not empty; <exe dir>/resources;
    // <exe dir>/../share/corvelle/resources; the source tree's resources folder (development
    // builds). The first that is a folder is used. When none is, the process stops with the
    // fatal error "unable to find bundle named Corvelle_AppCore". Safe to call from any thread.
    static const std::filesystem::path& folder();

    // The places `folder()` tries, in order, for the given override (the environment
    // variable's value) and executable path.
    static std::vector<std::filesystem::path> candidates(
        const std::optional<std::filesystem::path>& override, const std::filesystem::path& executable);

    // The first of `places` that is a folder.
    static std::optional<std::filesystem::path> firstFolder(const std::vector<std::filesystem::path>& places);
};

} // namespace AppCore
