#include "CaptureKit/CaptureMode.h"

namespace CaptureKit {

std::string_view toString(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::dictation:
        return "dictation";
    case CaptureMode::call:
        return "call";
    }
    return "dictation";
}

std::optional<CaptureMode> captureModeFromString(std::string_view text)
{
    if (text == "dictation") {
        return CaptureMode::dictation;
    }
    if (text == "call") {
        return CaptureMode::call;
    }
    return std::nullopt;
}

} // namespace CaptureKit
