#include "CallPipeline/WAVTrack.h"

#include <fstream>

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

std::span<const std::uint8_t> samples(std::span<const std::uint8_t> file)
{
    return file.size() > headerSize ? file.subspan(headerSize) : std::span<const std::uint8_t> {};
}

std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

} // namespace CallPipeline::WAVTrack
