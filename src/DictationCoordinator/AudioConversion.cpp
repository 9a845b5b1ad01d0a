#include "DictationCoordinator/AudioConversion.h"

#include <cmath>
#include <exception>

#include "CaptureKit/WAV.h"
#include "Support/Resampler.h"

namespace DictationCoordinator {

std::optional<CaptureKit::Bytes> downsampleWAV(std::span<const std::uint8_t> wav, std::uint32_t targetRate)
{
    if (wav.size() < CaptureKit::WAV::headerSize + 1) {
        return std::nullopt;
    }
    const auto contents = CaptureKit::WAV::read(wav);
    if (!contents || contents->sampleRate <= targetRate || contents->pcm.empty()) {
        return std::nullopt;
    }
    auto converted = resamplePCM16(contents->pcm, contents->sampleRate, targetRate);
    if (!converted) {
        return std::nullopt;
    }
    return CaptureKit::WAV::wrap(*converted, targetRate);
}

std::optional<CaptureKit::Bytes> resamplePCM16(std::span<const std::uint8_t> pcm, double fromRate, double toRate)
{
    if (pcm.size() < 2 || !(fromRate > 0) || !(toRate > 0) || !std::isfinite(fromRate) || !std::isfinite(toRate)) {
        return std::nullopt;
    }
    try {
        Support::Resampler resampler(fromRate, toRate);
        CaptureKit::Bytes out = resampler.processPCM16(pcm.first(pcm.size() - pcm.size() % 2));
        const auto tail = resampler.flush();
        out.insert(out.end(), tail.begin(), tail.end());
        if (out.size() < 2) {
            return std::nullopt;
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace DictationCoordinator
