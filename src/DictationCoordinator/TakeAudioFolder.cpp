#include "DictationCoordinator/TakeAudioFolder.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/Uuid.h"

namespace DictationCoordinator {

namespace {

std::system_error lastError(const std::string& what)
{
    return std::system_error(errno, std::generic_category(), what);
}

// Creates the folder and its missing parents, each private to the user whatever the umask;
// existing parents keep their mode, the folder itself is made private.
void makePrivateFolder(const std::filesystem::path& folder)
{
    std::filesystem::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            ::chmod(prefix.c_str(), 0700);
        } else if (errno != EEXIST) {
            throw lastError("cannot create " + prefix.string());
        }
    }
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), folder.string());
    }
    ::chmod(folder.c_str(), 0700);
}

bool isBareFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

} // namespace

TakeAudioFolder::TakeAudioFolder(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

std::string TakeAudioFolder::keep(const std::string& recordingID, std::span<const std::uint8_t> wav, Flush flush) const
{
    if (!isBareFileName(recordingID)) {
        throw std::invalid_argument("not a recording id");
    }
    makePrivateFolder(folder_);
    const auto target = folder_ / (recordingID + ".wav");
    const auto scratch = folder_ / ("." + recordingID + "." + Support::newUuidString() + ".part");
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw lastError("cannot create " + scratch.string());
    }
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    while (written < wav.size()) {
        const auto n = ::write(fd, wav.data() + written, wav.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const auto error = lastError("cannot write " + scratch.string());
            ::close(fd);
            ::unlink(scratch.c_str());
            throw error;
        }
        written += static_cast<std::size_t>(n);
    }
    if ((flush == Flush::toDisk && ::fsync(fd) != 0) || ::close(fd) != 0) {
        const auto error = lastError("cannot write " + scratch.string());
        ::unlink(scratch.c_str());
        throw error;
    }
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        const auto error = lastError("cannot keep " + target.string());
        ::unlink(scratch.c_str());
        throw error;
    }
    return target.string();
}

std::vector<std::string> TakeAudioFolder::keptIDs() const
{
    std::vector<std::string> ids;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        // Scratch files of a write that never finished start with a dot and are not takes.
        if (name.size() > 4 && name.front() != '.' && name.compare(name.size() - 4, 4, ".wav") == 0
            && it->is_regular_file(error)) {
            ids.push_back(name.substr(0, name.size() - 4));
        }
    }
    return ids;
}

std::string TakeAudioFolder::referenceFor(const std::string& recordingID) const
{
    return (folder_ / (recordingID + ".wav")).string();
}

std::filesystem::path TakeAudioFolder::ownPath(const std::string& audioRef) const
{
    std::string text = audioRef;
    if (text.rfind("file://", 0) == 0) {
        text = text.substr(7);
    }
    const std::filesystem::path path(text);
    if (!path.is_absolute() || path.parent_path().lexically_normal() != folder_.lexically_normal()
        || !isBareFileName(path.filename().string())) {
        return {};
    }
    return path;
}

std::optional<CaptureKit::Bytes> TakeAudioFolder::read(const std::string& audioRef) const
{
    const auto path = ownPath(audioRef);
    if (path.empty()) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    CaptureKit::Bytes bytes;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void TakeAudioFolder::discard(const std::string& audioRef) const
{
    if (const auto path = ownPath(audioRef); !path.empty()) {
        ::unlink(path.c_str());
    }
}

} // namespace DictationCoordinator
