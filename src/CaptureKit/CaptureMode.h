#pragma once

#include <optional>
#include <string_view>

namespace CaptureKit {

// What an audio source was built for; the source reports it and does not act on it.
enum class CaptureMode {
    dictation,
    call,
};

std::string_view toString(CaptureMode mode);
std::optional<CaptureMode> captureModeFromString(std::string_view text);

} // namespace CaptureKit
