#include "DictationCoordinator/StrandedTakes.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>

#include "Support/Log.h"

namespace DictationCoordinator {

namespace {

// The take's length from its file: the data after the 44-byte header at the byte rate the header
// gives; 0 when the header is not one we wrote.
double secondsOf(const std::filesystem::path& file, std::uintmax_t size)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char header[44] = {};
    if (size < 44 || !in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return 0;
    }
    const std::uint32_t byteRate = header[28] | (header[29] << 8) | (header[30] << 16)
        | (static_cast<std::uint32_t>(header[31]) << 24);
    return byteRate > 0 ? static_cast<double>(size - 44) / byteRate : 0;
}

Support::Date dateOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) {
        return Support::Date::now();
    }
    const auto system = std::chrono::file_clock::to_sys(written);
    return Support::Date::fromSecondsSince1970(
        std::chrono::duration<double>(system.time_since_epoch()).count());
}

} // namespace

int StrandedTakes::adoptKeptFiles(Store::RecordingStore& store, const TakeAudioFolder& folder)
{
    int adopted = 0;
    for (const auto& id : folder.keptIDs()) {
        try {
            if (const auto recorded = store.recording(id)) {
                // Its text came and was saved, and the end of the process came before the file
                // went: it goes now.
                if (!recorded->transcript.empty() && !recorded->audioRef) {
                    folder.discard(folder.referenceFor(id));
                }
                continue;
            }
            const std::filesystem::path file = folder.referenceFor(id);
            std::error_code error;
            const auto size = std::filesystem::file_size(file, error);
            if (error) {
                continue;
            }
            const auto date = dateOf(file);
            store.saveRecording(AppCore::Recording {
                .id = id,
                .kind = AppCore::Recording::Kind::dictation,
                .audioRef = file.string(),
                .durationSeconds = secondsOf(file, size),
                .createdAt = date,
                .updatedAt = date,
            });
            ++adopted;
        } catch (const std::exception& failure) {
            Support::Log::error("Corvelle: kept take could not be recorded: {}", failure.what());
        }
    }
    return adopted;
}

std::vector<std::string> StrandedTakes::waiting(Store::RecordingStore& store, const TakeAudioFolder& folder)
{
    std::vector<std::string> ids;
    const auto kept = folder.keptIDs();
    const std::set<std::string> files(kept.begin(), kept.end());
    for (const auto& recording : store.dictationsAwaitingText()) {
        if (recording.audioRef && *recording.audioRef == folder.referenceFor(recording.id)
            && files.contains(recording.id)) {
            ids.push_back(recording.id);
        }
    }
    return ids;
}

} // namespace DictationCoordinator
