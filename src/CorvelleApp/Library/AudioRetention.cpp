#include "CorvelleApp/Library/AudioRetention.h"

#include <algorithm>
#include <chrono>

namespace CorvelleApp {

namespace {

bool isInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    std::error_code ignored;
    const auto normalRoot = std::filesystem::weakly_canonical(root, ignored);
    const auto normalPath = std::filesystem::weakly_canonical(path, ignored);
    const auto relative = normalPath.lexically_relative(normalRoot);
    return !normalRoot.empty() && !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

std::filesystem::path AudioRetention::pathOf(const std::string& audioRef)
{
    std::string text = audioRef;
    if (text.rfind("file://", 0) == 0) {
        text = text.substr(7);
    }
    if (text.empty() || text.front() != '/') {
        return {};
    }
    return text;
}

AudioRetention::Operations AudioRetention::fileSystem(
    std::function<void(const std::string&)> clearReference, std::function<void(const std::string&)> log)
{
    Operations operations;
    operations.exists = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    };
    operations.remove
        = [](const std::filesystem::path& path, std::error_code& error) { std::filesystem::remove_all(path, error); };
    operations.clearReference = std::move(clearReference);
    operations.log = std::move(log);
    return operations;
}

AudioRetention::Summary AudioRetention::sweep(const std::vector<AppCore::Recording>& recordings, Support::Date now,
    const std::filesystem::path& audioRoot, const Operations& operations)
{
    Summary summary;
    const double cutoff = now.secondsSince1970() - retentionSeconds;
    for (const auto& recording : recordings) {
        if (!recording.audioRef || recording.audioRef->empty() || recording.createdAt.secondsSince1970() >= cutoff) {
            continue;
        }
        const auto path = pathOf(*recording.audioRef);
        if (path.empty() || !isInside(path, audioRoot)) {
            operations.log("audio_retention.skipped reason=outside-data-folder id=" + recording.id);
            continue;
        }
        if (!operations.exists(path)) {
            operations.clearReference(recording.id);
            ++summary.reconciled;
            continue;
        }
        std::error_code error;
        operations.remove(path, error);
        if (error) {
            operations.log("audio_retention.remove_failed domain=" + std::string(error.category().name())
                + " code=" + std::to_string(error.value()));
            ++summary.failed;
            continue;
        }
        operations.clearReference(recording.id);
        ++summary.deleted;
    }
    return summary;
}

int AudioRetention::sweepUnreferencedCallFolders(const std::vector<AppCore::Recording>& withAudio, Support::Date now,
    const std::filesystem::path& callsFolder, const Operations& operations)
{
    std::error_code error;
    if (callsFolder.empty() || !std::filesystem::is_directory(callsFolder, error))
        return 0;
    std::vector<std::filesystem::path> referenced;
    for (const auto& recording : withAudio)
        if (recording.audioRef)
            referenced.push_back(pathOf(*recording.audioRef).lexically_normal());
    const auto cutoff = std::chrono::system_clock::now()
        - std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(Support::Date::now().secondsSince(now) + retentionSeconds));
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(callsFolder, error)) {
        std::error_code entryError;
        if (!entry.is_directory(entryError) || entry.is_symlink(entryError))
            continue;
        const auto path = entry.path().lexically_normal();
        if (std::find(referenced.begin(), referenced.end(), path) != referenced.end())
            continue;
        const auto changed = std::chrono::file_clock::to_sys(entry.last_write_time(entryError));
        if (entryError || changed >= cutoff)
            continue;
        operations.remove(path, entryError);
        if (entryError) {
            operations.log("audio_retention.remove_failed domain=" + std::string(entryError.category().name())
                + " code=" + std::to_string(entryError.value()));
            continue;
        }
        ++removed;
    }
    return removed;
}

} // namespace CorvelleApp
