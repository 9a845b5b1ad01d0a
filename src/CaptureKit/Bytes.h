#pragma once

#include <cstdint>
#include <vector>

namespace CaptureKit {

// A byte buffer: PCM16 audio, a WAV file image.
using Bytes = std::vector<std::uint8_t>;

} // namespace CaptureKit
