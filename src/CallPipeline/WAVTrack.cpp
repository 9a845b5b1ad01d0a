#include "CallPipeline/WAVTrack.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CallPipeline::WAVTrack {

int sampleRate(std::span<const std::uint8_t> file)
{
    if (file.size() < 28)
        return fallbackSampleRate;
    const std::uint32_t rate = file[24] | (file[25] << 8) | (file[26] << 16) | (std::uint32_t(file[27]) << 24);
    if (rate == 0 || rate > static_cast<std::uint32_t>(INT32_MAX))
        return fallbackSampleRate;
    return static_cast<int>(rate);
}

std::optional<File> File::open(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(descriptor, &info) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    std::uint8_t header[28] = {};
    const auto got = ::pread(descriptor, header, sizeof header, 0);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    return File(descriptor, WAVTrack::sampleRate(std::span<const std::uint8_t>(header, got > 0 ? std::size_t(got) : 0)),
        size > headerSize ? size - headerSize : 0);
}

File::File(int descriptor, int sampleRate, std::uint64_t sampleBytes)
    : descriptor_(descriptor)
    , sampleRate_(sampleRate)
    , sampleBytes_(sampleBytes)
{
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
    , sampleRate_(other.sampleRate_)
    , sampleBytes_(other.sampleBytes_)
{
}

File::~File()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void File::read(std::uint64_t offset, std::span<std::uint8_t> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        const auto n = ::pread(
            descriptor_, into.data() + done, into.size() - done, static_cast<off_t>(headerSize + offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::system_error(
                n < 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error),
                "cannot read the track's samples");
        done += static_cast<std::size_t>(n);
    }
}

VoicedSpanFinder::PCMSource File::samples() const
{
    return { sampleBytes_, [this](std::uint64_t offset, std::span<std::uint8_t> into) { read(offset, into); } };
}

} // namespace CallPipeline::WAVTrack
