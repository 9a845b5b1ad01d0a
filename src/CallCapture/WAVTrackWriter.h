#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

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

    // Appends samples; ignored after close. A write error drops the block (the count is not
    // advanced). A block that would take the data past what the 32-bit sizes can describe is
    // dropped too, so the header always tells the truth about the file.
    void append(std::span<const std::uint8_t> pcm16);
    // Patches the header and closes the file (errors of these steps are ignored); later calls
    // return the first result.
    CloseResult close();

    const std::filesystem::path& url() const { return url_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

private:
    int handle_ = -1;
    int sampleRate_;
    std::uint64_t bytesWritten_ = 0;
    bool isClosed_ = false;
    std::optional<CloseResult> closeResult_;
    std::filesystem::path url_;
};

} // namespace CallCapture
