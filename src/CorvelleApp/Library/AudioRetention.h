#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "AppCore/Recording.h"
#include "Support/Date.h"

namespace CorvelleApp {

// Deletes the audio of recordings older than the retention window (72 hours) and clears their
// audio references; a reference whose file is already gone is cleared too. Only audio inside
// the application's own data folder is ever removed: a reference elsewhere is left alone.
// Blocking file work: run off the UI thread.
class AudioRetention {
public:
    static constexpr double retentionSeconds = 259'200;

    struct Summary {
        int deleted = 0;
        int reconciled = 0;
        int failed = 0;
        bool operator==(const Summary&) const = default;
    };

    struct Operations {
        std::function<bool(const std::filesystem::path&)> exists;
        // Removes the file or folder; reports a failure in `error`.
        std::function<void(const std::filesystem::path&, std::error_code& error)> remove;
        std::function<void(const std::string& recordingID)> clearReference;
        std::function<void(const std::string& line)> log;
    };

    // Operations on the real file system, with `clearReference` and `log` as given.
    static Operations fileSystem(
        std::function<void(const std::string&)> clearReference, std::function<void(const std::string&)> log);

    static Summary sweep(const std::vector<AppCore::Recording>& recordings, Support::Date now,
        const std::filesystem::path& audioRoot, const Operations& operations);

    // Removes the folders directly inside `callsFolder` that no recording of `withAudio` names
    // and whose last change is older than the retention window: a call folder whose removal
    // failed after its final save keeps no reference, so nothing else would ever delete it.
    // Returns how many were removed.
    static int sweepUnreferencedCallFolders(const std::vector<AppCore::Recording>& withAudio, Support::Date now,
        const std::filesystem::path& callsFolder, const Operations& operations);

    // The path a reference names: a file URL or a plain absolute path; empty otherwise.
    static std::filesystem::path pathOf(const std::string& audioRef);
};

} // namespace CorvelleApp
