#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "CaptureKit/Bytes.h"

namespace DictationCoordinator {

// A WAV image of the fixed layout converted to `targetRate`; nothing when it is not such an image
// (under 45 bytes, a wrong "RIFF"/"WAVE"/"data" tag), when its rate is not above `targetRate`,
// when it holds no samples, or when the conversion fails.
std::optional<CaptureKit::Bytes> downsampleWAV(std::span<const std::uint8_t> wav, std::uint32_t targetRate);

// PCM16 mono bytes converted from `fromRate` to `toRate` (a trailing odd byte ignored); nothing
// for fewer than 2 bytes, a rate that is not positive, or a conversion that gives no samples.
std::optional<CaptureKit::Bytes> resamplePCM16(std::span<const std::uint8_t> pcm, double fromRate, double toRate);

} // namespace DictationCoordinator
