#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CaptureKit/Bytes.h"

namespace DictationCoordinator {

// Where the audio of takes that have no text yet is kept for a later transcription: one WAV file
// per take, named by its recording id, in a folder private to the user (0700, files 0600).
// Blocking file work: call off the UI thread. Safe to call from several threads at once.
class TakeAudioFolder {
public:
    explicit TakeAudioFolder(std::filesystem::path folder);

    // Writes the WAV image as "<folder>/<recordingID>.wav" (a temporary file renamed into place,
    // so a reader never sees half a file) and returns that path, the recording's audio
    // reference. Throws std::system_error when the folder or the file cannot be made, and
    // std::invalid_argument for an id that is not a bare file name.
    // `flush` says whether the call waits until the file is on the disk itself (fsync) or only
    // in the system's cache, which outlives a crash of this process but not of the computer.
    enum class Flush { toDisk, toSystem };
    std::string keep(
        const std::string& recordingID, std::span<const std::uint8_t> wav, Flush flush = Flush::toDisk) const;

    // The recording ids of the files kept here, in no particular order.
    std::vector<std::string> keptIDs() const;
    // The reference `keep` gives for the id.
    std::string referenceFor(const std::string& recordingID) const;

    // The bytes of a file this folder kept, named by an audio reference (a path or a file URL);
    // nothing when the reference points elsewhere or the file cannot be read.
    std::optional<CaptureKit::Bytes> read(const std::string& audioRef) const;

    // Removes a file this folder kept; a reference elsewhere is left alone. Errors are ignored.
    void discard(const std::string& audioRef) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    // The reference's path when it names a file directly inside the folder; empty otherwise.
    std::filesystem::path ownPath(const std::string& audioRef) const;

    std::filesystem::path folder_;
};

} // namespace DictationCoordinator
