#include "CallCapture/WAVTrackWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "CaptureKit/WAV.h"

namespace CallCapture {

namespace {

// Writes all of `data` at the current position; false on any error.
bool writeAll(int handle, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(handle, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void patch(int handle, off_t offset, std::uint32_t value)
{
    const std::uint8_t bytes[4] = { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    if (::lseek(handle, offset, SEEK_SET) == offset) {
        writeAll(handle, bytes, sizeof bytes);
    }
}

} // namespace

WAVTrackWriter::WAVTrackWriter(std::filesystem::path url, int sampleRate)
    : sampleRate_(sampleRate)
    , url_(std::move(url))
{
    handle_ = ::open(url_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (handle_ < 0) {
        throw std::filesystem::filesystem_error(
            "cannot open track file", url_, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // An existing file keeps its old mode through O_CREAT; call audio is private either way.
    ::fchmod(handle_, 0600);
    const auto header = CaptureKit::WAV::wrap({}, sampleRate_);
    if (!writeAll(handle_, header.data(), header.size())) {
        const int error = errno;
        ::close(handle_);
        handle_ = -1;
        throw std::system_error(error, std::generic_category(), "cannot write track header");
    }
}

WAVTrackWriter::~WAVTrackWriter()
{
    close();
}

bool WAVTrackWriter::append(std::span<const std::uint8_t> pcm16)
{
    if (failure_) {
        return false;
    }
    if (isClosed_ || pcm16.empty()) {
        return true;
    }
    if (bytesWritten_ + pcm16.size() > CaptureKit::WAV::maxPCMBytes) {
        return true;
    }
    if (writeAll(handle_, pcm16.data(), pcm16.size())) {
        bytesWritten_ += pcm16.size();
        return true;
    }
    failure_ = std::error_code(errno, std::generic_category());
    // What part of the block reached the file goes, so the file ends on a whole sample of what was
    // counted; the header says so now, in case the call never reaches its close.
    const auto counted = static_cast<off_t>(CaptureKit::WAV::headerSize + bytesWritten_);
    if (::ftruncate(handle_, counted) != 0) {
        ::lseek(handle_, counted, SEEK_SET);
    }
    patchSizes();
    ::fsync(handle_);
    return false;
}

void WAVTrackWriter::patchSizes()
{
    patch(handle_, 4, static_cast<std::uint32_t>(36 + bytesWritten_));
    patch(handle_, 40, static_cast<std::uint32_t>(bytesWritten_));
}

WAVTrackWriter::CloseResult WAVTrackWriter::close()
{
    if (isClosed_) {
        return *closeResult_;
    }
    if (handle_ >= 0) {
        patchSizes();
        ::close(handle_);
        handle_ = -1;
    }
    closeResult_ = CloseResult { url_, bytesWritten_, double(bytesWritten_) / (2.0 * sampleRate_) };
    isClosed_ = true;
    return *closeResult_;
}

} // namespace CallCapture
