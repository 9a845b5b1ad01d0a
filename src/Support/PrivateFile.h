#pragma once

#include <filesystem>
#include <string>

namespace Support {

// Files only this user may read, written so that a reader never finds half of one.
namespace PrivateFile {

    // Creates the folder (and missing parents) with mode 0700; an existing folder keeps its mode.
    // Whether the folder is there afterwards.
    bool ensureFolder(const std::filesystem::path& folder);

    // `text` as `file` (mode 0600) in place of the old one only once it is all on the disk: a
    // temporary file beside it, synced, renamed over it, and the folder synced. False when any
    // step fails, with nothing left behind and errno saying why.
    bool replace(const std::filesystem::path& file, const std::string& text);

} // namespace PrivateFile

} // namespace Support
