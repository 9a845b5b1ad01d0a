#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

namespace CallCapture {

// Writes one call track: the 44-byte WAV header (PCM16 mono at `sampleRate`) with placeholder
// sizes (a valid empty file), then the samples as they come; `close()` patches the two sizes.
// The file is private to the user (mode 0600). Not synchronised: the recorder touches a writer
// only on its track's queue.
class WAVTrackWriter {
public:
    struct CloseResult {
        std::filesystem::path url;
        std::uint64_t bytes = 0;
        double seconds = 0;
        bool operator==(const CloseResult&) const = default;
    };

    // Creates (or empties) the file and writes the placeholder header. Throws
    // std::filesystem::filesystem_error (no such file) when it cannot be opened, and
    // std::system_error when the header cannot be written.
    WAVTrackWriter(std::filesystem::path url, int sampleRate);
    ~WAVTrackWriter();
    WAVTrackWriter(const WAVTrackWriter&) = delete;
    WAVTrackWriter& operator=(const WAVTrackWriter&) = delete;

    // Appends samples; ignored after close. A write error (a full disk, a removed folder) stops
    // the track: the block and every later one are left out, the file is cut back to the samples
    // written before and its header patched for them at once, so it stays a valid WAV of what was
    // recorded; `failure()` then tells why. A block that would take the data past what the 32-bit
    // sizes can describe is dropped, so the header always tells the truth about the file. Returns
    // false once the track has stopped on an error.
    bool append(std::span<const std::uint8_t> pcm16);
    // Patches the header and closes the file (errors of these steps are ignored); later calls
    // return the first result.
    CloseResult close();

    const std::filesystem::path& url() const { return url_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }
    // The write error that stopped the track; none while it takes audio.
    const std::optional<std::error_code>& failure() const { return failure_; }

private:
    void patchSizes();

    int handle_ = -1;
    int sampleRate_;
    std::uint64_t bytesWritten_ = 0;
    bool isClosed_ = false;
    std::optional<std::error_code> failure_;
    std::optional<CloseResult> closeResult_;
    std::filesystem::path url_;
};

} // namespace CallCapture
