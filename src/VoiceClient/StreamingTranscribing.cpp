#include "VoiceClient/StreamingTranscribing.h"

#include <array>
#include <utility>

namespace VoiceClient {

namespace {
constexpr std::array<std::pair<DictationTiming::Path, const char*>, 4> pathNames { {
    { DictationTiming::Path::pooled, "pooled" },
    { DictationTiming::Path::coldWS, "coldWS" },
    { DictationTiming::Path::batchFallback, "batchFallback" },
    { DictationTiming::Path::partialTail, "partialTail" },
} };
} // namespace

std::string toString(DictationTiming::Path path)
{
    for (const auto& [value, name] : pathNames)
        if (value == path)
            return name;
    return {};
}

std::optional<DictationTiming::Path> dictationTimingPathFromString(const std::string& raw)
{
    for (const auto& [value, name] : pathNames)
        if (raw == name)
            return value;
    return std::nullopt;
}

} // namespace VoiceClient
